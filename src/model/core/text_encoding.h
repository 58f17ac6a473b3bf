// Text conversions between the drawing's code page, UTF-8 and UTF-16, with "\U+XXXX" escapes.
#pragma once

#include <string>
#include <string_view>

namespace kestrane {

// Texts of the model are byte strings in the drawing's code page (a Windows
// code page number). A character the code page cannot hold is kept as the
// seven characters "\U+" and four upper-case hexadecimal digits of its UTF-16
// code; a character above U+FFFF is kept as the escapes of its two surrogates.
// Code page 0 stands for our "ANSI code page" setting (1252 unless changed);
// it never depends on the machine's locale. A code page that the platform
// cannot convert is taken as the ANSI code page.

int AnsiCodePage();
void SetAnsiCodePage(int codePage);  // 0 restores 1252
// The code page that 0 and unusable numbers stand for: `codePage` itself when
// it can be converted, else the ANSI code page.
int EffectiveCodePage(int codePage);
// True when the platform has a converter for the code page (0 is never such a number).
bool CodePageIsAvailable(int codePage);

// True when the code page holds the character as such (not as a best-fit substitute).
bool CodePageCanEncode(int codePage, char32_t ch);

// The model text as UTF-8: the code page's bytes decoded, "\U+XXXX" escapes turned
// into the characters; bytes the code page does not define become U+FFFD.
std::string CodePageToUtf8(std::string_view bytes, int codePage);
void AppendCodePageToUtf8(std::string& out, std::string_view bytes, int codePage);

// UTF-8 text as a model text of the code page: characters outside it become
// "\U+XXXX"; malformed UTF-8 bytes become the escape of U+FFFD.
std::string Utf8ToCodePage(std::string_view utf8, int codePage);
void AppendUtf8ToCodePage(std::string& out, std::string_view utf8, int codePage);

// A model text re-encoded from one code page to another (escapes that the target
// holds become its bytes, characters it lacks become escapes).
std::string ConvertCodePage(std::string_view bytes, int fromCodePage, int toCodePage);

// UTF-16 (as read from newer binary drawings) to and from model texts.
std::string Utf16ToCodePage(std::u16string_view utf16, int codePage);
std::u16string CodePageToUtf16(std::string_view bytes, int codePage);

// Plain UTF-8 and UTF-16 transforms (malformed input becomes U+FFFD).
std::string Utf16ToUtf8(std::u16string_view utf16);
std::u16string Utf8ToUtf16(std::string_view utf8);

// Appends "\U+XXXX" for a character (two escapes above U+FFFF).
void AppendUnicodeEscape(std::string& out, char32_t ch);

// True when a text needs no conversion in any ASCII-based code page: every byte
// below 128 and no backslash that could start an escape.
bool IsPlainAscii(std::string_view bytes);

}  // namespace kestrane
