// Interface languages: registration, selection and the current texts.
#include "app/locale.h"

#include <cstdlib>
#include <utility>

#include "app/locale_strings.h"

namespace kestrane {

namespace {

// Keeps the interface languages and the texts of the chosen one in a single process-wide state.
// SelectLocale refills the texts through the language's fill function and then calls the hook,
// while the accessors return references into that state. Given -1, it derives the language from
// the environment through UserLocaleName and LanguageIdOfLocaleName.
struct TLocaleState {
  std::vector<TLocale> locales{{"English", FillEnglish, 9}, {"Français", FillFrench, 12}};
  int current = -1;
  Tlocalestrings strings;
  std::function<void()> relocalize;
};

// Touched from the window's thread only.
TLocaleState& State() {
  static TLocaleState state;
  return state;
}

}  // namespace

const std::vector<TLocale>& Locales() { return State().locales; }

void RegisterLocale(std::string name, TLocaleFill fill, int languageId) {
  // Growing the list may move its elements, so a reference to a single TLocale must not be kept
  // across a registration.
  State().locales.push_back({std::move(name), fill, languageId});
}

int CurrentLocale() { return State().current; }

const Tlocalestrings& LocaleStrings() { return State().strings; }

void SetRelocalizeHook(std::function<void()> hook) { State().relocalize = std::move(hook); }

void SelectLocale(int index) {
  TLocaleState& state = State();
  if (index == -1) {
    const int id = LanguageIdOfLocaleName(UserLocaleName());
    // The first language stands when no id matches; an unlisted locale gives id 0, which neither
    // built-in language has.
    index = 0;
    for (std::size_t i = 0; i < state.locales.size(); ++i) {
      if (state.locales[i].LanguageId == id) {
        index = static_cast<int>(i);
        break;
      }
    }
  }
  if (index < 0 || index >= static_cast<int>(state.locales.size())) return;
  state.current = index;
  // Cleared first, so a text the fill function leaves out is empty instead of staying in the
  // previous language.
  state.strings = Tlocalestrings{};
  state.locales[static_cast<std::size_t>(index)].Fill(state.strings);
  if (state.relocalize) state.relocalize();
}

int LanguageIdOfLocaleName(const std::string& name) {
  // Windows primary language identifiers of the ISO 639-1 codes.
  struct Row {
    const char* code;
    int id;
  };
  static constexpr Row kLanguages[] = {{"ar", 1},  {"zh", 4},  {"cs", 5},  {"da", 6},  {"de", 7},
                                       {"el", 8},  {"en", 9},  {"es", 10}, {"fi", 11}, {"fr", 12},
                                       {"he", 13}, {"hu", 14}, {"it", 16}, {"ja", 17}, {"ko", 18},
                                       {"nl", 19}, {"nb", 20}, {"pl", 21}, {"pt", 22}, {"ru", 25},
                                       {"sv", 29}, {"tr", 31}};
  // Cuts off territory, encoding and modifier. A bare "fr" has no delimiter and is kept whole;
  // "C.UTF-8" leaves "C", which has no row and gives 0.
  const std::string code = name.substr(0, name.find_first_of("_.@"));
  for (const Row& row : kLanguages) {
    if (code == row.code) return row.id;
  }
  return 0;
}

std::string UserLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // An empty variable counts as unset, and the next one is tried.
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

std::string FormatCounts(const std::string& format, int first, int second) {
  std::string text = format;
  for (const int value : {first, second}) {
    // Searching from the start is enough, since the digits put in form no new marker: "%d of %d"
    // with 2 and 7 becomes "2 of %d", then "2 of 7".
    const std::size_t at = text.find("%d");
    if (at == std::string::npos) break;
    text.replace(at, 2, std::to_string(value));
  }
  return text;
}

}  // namespace kestrane
