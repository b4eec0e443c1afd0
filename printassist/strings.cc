/*
 * Holds the texts in one constant table and serves them in two ways. StringTable hands out a view
 * of the whole table, while LoadText looks up a single text by its id. Both read the same entries,
 * so a changed text reaches either path.
 */
#include "printassist/strings.h"

namespace mfd::printassist {
namespace {

// An "&" marks the next letter as the keyboard shortcut of a label or button. Adjacent literals
// join into one text, as in 12026, so the blank before a closing quote is what separates the words
// there. Ids are looked up by value, so gaps between them do no harm, but a second entry with the
// same id would not be found by LoadText.
const StringResource kStrings[] = {
    {5004, "Scheduled time has already elapsed."},
    {5005, "Invalid DIN.Please ensure that the DIN comprises of 5 digits (0-9)"},
    {5007, "Error"},
    {5008, "Please enter a valid username."},
    {5010, "Please log in as an 'Administrator' to access this folder."},
    {5011, "Username / Password does not exist."},
    {5012, "The XJ3040 device is not responding."},
    {5013, "Could not get printer name."},
    {5014, "Could not connect to the XJ3040 device."},
    {5016, "Letter (8½ x 11 in)"},
    {5017, "A4 (210 x 297 mm)"},
    {5018, "Legal (8½ x 14 in)"},
    {5020, "Ledger (11 x 17 in)"},
    {5021, "Folio (210 x 330 mm)"},
    {5022, "A3 (297 x 420 mm)"},
    {5023, "Echec connexion syst. multifonction"},
    {5024, "B4 (257 x 364 mm)"},
    {5025, "B5 (182 x 257 mm)"},
    {5026, "Computer (10 1/8 x 14 in)"},
    {5027, "Letter"},
    {5028, "A4"},
    {5029, "Legal"},
    {5030, "Ledger"},
    {5031, "Folio"},
    {5032, "A3"},
    {5033, "B4"},
    {5034, "B5"},
    {5035, "Computer"},
    {11050, "Insert Before"},
    {11051, "Use For"},
    {12001, "Bypass Feeder"},
    {12003, "mm"},
    {12004, "inches"},
    {12007, "&Size:"},
    {12008, "Please select the Size of Paper in the Paper Inserter Unit."},
    {12009, "Face inserted paper against the printed page"},
    {12010, "Lower Drawer"},
    {12011, "Bitmap addition  into Image List Failure."},
    {12012, "Failure"},
    {12013, "Page numbers sorted"},
    {12014, "Page numbers left blank"},
    {12015, "Warning"},
    {12016, "Invalid value"},
    {12017, "Tab"},
    {12018, "Bank"},
    {12022, "Welcome..."},
    {12023, "Please Wait..."},
    {12024, "VantglideComposer Login"},
    {12025, "Code de département invalide"},
    {12026,
     "Le code que vous avez saisi n'est pas un code de dép. à 5 chiffres valide. Veuillez "
     "recommencer la saisie.Appuyez sur \"Continuer\" pour imprimer le job ou sur \"Abandonner\" "
     "pour l'annuler."},
    {12027, "&Code de département :"},
    {12028, "&Continuer"},
    {12029, "&Abandon"},
    {12030, "Mot de passe incorrect"},
    {12031, "Veuillez entrer un mot de passe valide !"},
    {12032, "Mdp"},
    {12033, "OK"},
    {12034, "Annuler"},
};

}  // namespace

// The view points into the static array, so it stays valid after the call.
std::span<const StringResource> StringTable() { return kStrings; }

std::string LoadText(UINT id) {
  // The search runs from the top and stops at the first match.
  for (const StringResource& entry : kStrings) {
    if (entry.id == id) return entry.text;
  }
  // Callers can test for an empty text to notice an unknown id.
  return {};
}

}  // namespace mfd::printassist
