// The built-in languages' texts, English and French. Trailing spaces are part
// of the texts.
#include "app/locale_strings.h"

namespace kestrane {

// Each function assigns the whole set of Tlocalestrings texts in one language, and SelectLocale
// reaches them through the pointers in the language list. A field added to the struct needs a line
// in both functions, or it stays empty in the language that lacks it.
void FillEnglish(Tlocalestrings& s) {
  s.Title = "Kestrane";
  s.ConvertNow = "Convert Now";
  s.SameAsSource = "Same as source";
  s.RemoveAll = "Remove All";
  s.RemoveSelected = "Remove Selected";
  s.AddFolder = "Add Folder";
  s.AddFiles = "Add Files";
  s.Cancel = "Cancel";
  s.VersionGroup = "Choose a version : ";
  s.DirectionGroup = "Please select a conversion type :";
  s.FolderDialog = "Select a directory";
  s.StatusConverting = "converting";
  s.StatusCompleted = "completed";
  s.StatusFailed = "failed";
  s.EndOpenFolder = "Convert done. Do you want open the folder ?";
  s.End = "Convert done.";
  // FormatCounts fills the markers by position, so the failed count must come first: 2 and 7 give
  // "2 of 7 files failed".
  s.EndFailedOpenFolderFormat = "Convert done. %d of %d files failed. Do you want open the folder ?";
  s.EndFailedFormat = "Convert done. %d of %d files failed.";
  s.EmptyList = "Please add files to the conversion list";
  s.LanguageMenu = "Language";
}

// Covers the same fields as FillEnglish, so switching between the two leaves no text blank.
void FillFrench(Tlocalestrings& s) {
  s.Title = "Kestrane";
  s.ConvertNow = "Convertir";
  s.SameAsSource = "Même dossier";
  s.RemoveAll = "Tout Supprimer";
  s.RemoveSelected = "Supprimer sélection";
  s.AddFolder = "Ajouter un dossier";
  s.AddFiles = "Ajouter des fichiers";
  s.Cancel = "Arrêter";
  s.VersionGroup = "Choisir la version: ";
  s.DirectionGroup = "type de conversion: ";
  s.FolderDialog = "Sélectionner un dossier ";
  s.StatusConverting = "en cours";
  s.StatusCompleted = "terminé";
  s.StatusFailed = "échec";
  s.EndOpenFolder = "Terminé, Voulez-vous ouvrir le dossier ? ";
  s.End = "Terminé. ";
  // The wording has to name the failed files before the total, as the markers carry no numbers of
  // their own: 2 and 7 give "2 fichier(s) sur 7".
  s.EndFailedOpenFolderFormat = "Terminé, %d fichier(s) sur %d en échec. Voulez-vous ouvrir le dossier ? ";
  s.EndFailedFormat = "Terminé. %d fichier(s) sur %d en échec. ";
  s.EmptyList = "Veuillez d'abord ajouter des fichiers à la liste ";
  s.LanguageMenu = "Langue";
}

}  // namespace kestrane
