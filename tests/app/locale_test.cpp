// Interface languages: the registered languages, their texts, and the choice
// of a language from an index or from the user's locale.
#include "app/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace kestrane {
namespace {

// Sets an environment variable for the scope, restoring its earlier value.
class TScopedEnv {
 public:
  TScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string before the variable changes, because setenv and
    // unsetenv may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    // A null value removes the variable, which is a different case from setting it to "".
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~TScopedEnv() {
    // An empty optional means the variable was not set before, so it is removed again rather than
    // left as an empty string.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // The pointer is kept, not the text, so the name must outlive the object; the tests pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(LocaleTest, EnglishThenFrenchEachSettingEveryText) {
  // This must stop the test on failure, since the next lines index entries 0 and 1.
  ASSERT_GE(Locales().size(), 2u);
  EXPECT_EQ(Locales()[0].Name, "English");
  EXPECT_EQ(Locales()[0].LanguageId, 9);
  EXPECT_EQ(Locales()[1].Name, "Français");
  EXPECT_EQ(Locales()[1].LanguageId, 12);

  struct Case {
    // A pointer to member lets one row check the same entry in both languages, read from whichever
    // record LocaleStrings() returns at that moment.
    std::string Tlocalestrings::*entry;
    const char* english;
    const char* french;
  };
  const Case kTexts[] = {
      {&Tlocalestrings::Title, "Kestrane", "Kestrane"},
      {&Tlocalestrings::ConvertNow, "Convert Now", "Convertir"},
      {&Tlocalestrings::SameAsSource, "Same as source", "Même dossier"},
      {&Tlocalestrings::RemoveAll, "Remove All", "Tout Supprimer"},
      {&Tlocalestrings::RemoveSelected, "Remove Selected", "Supprimer sélection"},
      {&Tlocalestrings::AddFolder, "Add Folder", "Ajouter un dossier"},
      {&Tlocalestrings::AddFiles, "Add Files", "Ajouter des fichiers"},
      {&Tlocalestrings::Cancel, "Cancel", "Arrêter"},
      {&Tlocalestrings::VersionGroup, "Choose a version : ", "Choisir la version: "},
      {&Tlocalestrings::DirectionGroup, "Please select a conversion type :", "type de conversion: "},
      {&Tlocalestrings::FolderDialog, "Select a directory", "Sélectionner un dossier "},
      {&Tlocalestrings::StatusConverting, "converting", "en cours"},
      {&Tlocalestrings::StatusCompleted, "completed", "terminé"},
      {&Tlocalestrings::StatusFailed, "failed", "échec"},
      {&Tlocalestrings::EndOpenFolder, "Convert done. Do you want open the folder ?",
       "Terminé, Voulez-vous ouvrir le dossier ? "},
      {&Tlocalestrings::End, "Convert done.", "Terminé. "},
      {&Tlocalestrings::EndFailedOpenFolderFormat, "Convert done. %d of %d files failed. Do you want open the folder ?",
       "Terminé, %d fichier(s) sur %d en échec. Voulez-vous ouvrir le dossier ? "},
      {&Tlocalestrings::EndFailedFormat, "Convert done. %d of %d files failed.",
       "Terminé. %d fichier(s) sur %d en échec. "},
      {&Tlocalestrings::EmptyList, "Please add files to the conversion list",
       "Veuillez d'abord ajouter des fichiers à la liste "},
      {&Tlocalestrings::LanguageMenu, "Language", "Langue"},
  };
  // Every entry of the record is in the table: a new entry must be added there.
  EXPECT_EQ(std::size(kTexts) * sizeof(std::string), sizeof(Tlocalestrings));

  for (int index : {0, 1}) {
    SelectLocale(index);
    EXPECT_EQ(CurrentLocale(), index);
    for (const Case& c : kTexts) {
      EXPECT_EQ(LocaleStrings().*(c.entry), index == 0 ? c.english : c.french) << c.english;
    }
  }
}

TEST(LocaleTest, SelectionRunsTheHookAndIgnoresIndexesOutsideTheList) {
  int runs = 0;
  // The hook captures the local counter by reference, so it has to be cleared before the test
  // returns; a later SelectLocale would otherwise write to a dead variable.
  SetRelocalizeHook([&] { ++runs; });
  SelectLocale(1);
  EXPECT_EQ(runs, 1);
  // These are the nearest invalid indexes on either side. -1 is left out because it asks for the
  // user's language. Neither call may change the language or run the hook, so the count stays at
  // 1.
  for (int outside : {-2, static_cast<int>(Locales().size())}) {
    SelectLocale(outside);
    EXPECT_EQ(CurrentLocale(), 1) << outside;
    EXPECT_EQ(LocaleStrings().ConvertNow, "Convertir") << outside;
  }
  EXPECT_EQ(runs, 1);
  SelectLocale(0);
  EXPECT_EQ(runs, 2);
  SetRelocalizeHook({});
}

TEST(LocaleTest, MinusOnePicksTheUserLanguageOrTheFirst) {
  struct Case {
    const char* lcAll;
    const char* lang;
    int want;
  };
  // LC_ALL wins over LANG: en_GB with a French LANG gives 0. An empty LC_ALL counts as unset, so
  // "" with fr_BE gives 1. Only the language part matters, with or without a country, encoding or
  // modifier, and a language not in the list, such as de_DE, falls back to 0.
  const Case kCases[] = {
      {nullptr, "fr_FR.UTF-8", 1},   {nullptr, "fr", 1},      {"en_GB.UTF-8", "fr_FR.UTF-8", 0},
      {"fr_CA@euro", "en_US", 1},    {nullptr, "de_DE", 0},   {nullptr, "C.UTF-8", 0},
      {nullptr, nullptr, 0},         {"", "fr_BE", 1},
  };
  for (const Case& c : kCases) {
    TScopedEnv all("LC_ALL", c.lcAll);
    // LC_MESSAGES is removed so that a value from the environment running the tests cannot decide
    // the result in place of the two variables under test.
    TScopedEnv messages("LC_MESSAGES", nullptr);
    TScopedEnv lang("LANG", c.lang);
    SelectLocale(c.want == 0 ? 1 : 0);  // start from the other language
    SelectLocale(-1);
    EXPECT_EQ(CurrentLocale(), c.want) << (c.lcAll ? c.lcAll : "-") << " " << (c.lang ? c.lang : "-");
  }
}

TEST(LocaleTest, CountsFillTheFailureMessages) {
  SelectLocale(0);
  // The first number is the failed files and the second the total, in both languages.
  EXPECT_EQ(FormatCounts(LocaleStrings().EndFailedFormat, 1, 3), "Convert done. 1 of 3 files failed.");
  SelectLocale(1);
  EXPECT_EQ(FormatCounts(LocaleStrings().EndFailedOpenFolderFormat, 2, 12),
            "Terminé, 2 fichier(s) sur 12 en échec. Voulez-vous ouvrir le dossier ? ");
  // A text without placeholders comes back unchanged.
  EXPECT_EQ(FormatCounts("no counts", 1, 2), "no counts");
}

}  // namespace
}  // namespace kestrane
