// Interface languages: the registered languages, the texts of the current one,
// and the choice between them. Holds no window code; a window installs a hook
// that re-applies the texts to its forms.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kestrane {

// Every text the interface shows in a language. Entries ending in "Format"
// hold two "%d": the number of failed files, then the number of files of the run.
struct Tlocalestrings {
  std::string Title;               // application title and window caption
  std::string ConvertNow;
  std::string SameAsSource;
  std::string RemoveAll;
  std::string RemoveSelected;
  std::string AddFolder;
  std::string AddFiles;
  std::string Cancel;
  std::string VersionGroup;
  std::string DirectionGroup;
  std::string FolderDialog;
  std::string StatusConverting;    // a file in progress
  std::string StatusCompleted;     // a file written
  std::string StatusFailed;        // a file that could not be converted
  std::string EndOpenFolder;       // end of a run, with the offer to open the output folder
  std::string End;                 // end of a run with outputs beside their sources
  std::string EndFailedOpenFolderFormat;
  std::string EndFailedFormat;
  std::string EmptyList;
  std::string LanguageMenu;
};

using TLocaleFill = void (*)(Tlocalestrings& strings);

struct TLocale {
  std::string Name;  // as the language menu shows it
  TLocaleFill Fill;
  int LanguageId;    // primary language identifier: the low 10 bits of a Windows locale identifier
};

// The registered languages in registration order: "English" (9), then
// "Français" (12), then any registered later.
const std::vector<TLocale>& Locales();
void RegisterLocale(std::string name, TLocaleFill fill, int languageId);

// Index of the current language; -1 until one is selected.
int CurrentLocale();
// The texts of the current language (all empty until one is selected).
const Tlocalestrings& LocaleStrings();

// Makes language `index` current: fills the texts and runs the relocalise
// hook. -1 picks the language of the user's locale (the first registered one
// when none matches). An index outside the list changes nothing.
void SelectLocale(int index);

// Run by SelectLocale after the texts changed; the window side re-applies them.
void SetRelocalizeHook(std::function<void()> hook);

// The primary language identifier of a POSIX locale name ("fr_FR.UTF-8" -> 12),
// 0 for a language without one here.
int LanguageIdOfLocaleName(const std::string& name);
// The user's locale name from LC_ALL, LC_MESSAGES and LANG, in that order.
std::string UserLocaleName();

// `format` with its first "%d" replaced by `first` and its second by `second`.
std::string FormatCounts(const std::string& format, int first, int second);

}  // namespace kestrane
