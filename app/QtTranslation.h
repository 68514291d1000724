// Qt's own texts (the file choosers, the message boxes' buttons) in the user's language; the
// window's own texts are not translated.
#pragma once

class QLocale;
class QTranslator;

/// Loads Qt's translation for locale from the folder Qt installs its translations in
/// (qtbase_pl.qm for Polish) into translator and installs it in the running application. False,
/// and nothing installed, when there is none for the locale's languages.
bool InstallQtTranslation(QTranslator& translator, const QLocale& locale);
