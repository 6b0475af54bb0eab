#pragma once

#include <QLocale>
#include <QObject>
#include <QString>

#include <memory>

class EngineFlags;
struct Environment;
class QTranslator;
struct Settings;

// The user interface's language: an index of the language table, the translation
// catalogue installed in the application for it, and the tag that every backend request
// carries as its "language" header (Environment::language). The values live in the shared
// groups (`currentLanguage`, `language` of the environment, `useLanguage` of the settings);
// this owner changes them.
//
// One catalogue is installed at a time. A language whose catalogue does not load, and an
// index outside the table, show English (index 0, tag "en"), so that the texts the QML
// and the program build in two variants never show Chinese beside English source texts.
// GUI thread.
class LanguageControl : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(LanguageControl)

public:
    // Indices 0 to 7; this build carries catalogues for 0 (English) and 1 (Traditional
    // Chinese) only.
    static constexpr int kLanguageCount = 8;
    // Where the program's catalogues are: ":/internationalization".
    static QString defaultCatalogueDir();
    // The catalogue file name ("os_language_English.qm", ...) and the tag ("en", "zh_hk",
    // ...) of an index; an index outside the table has English's.
    static QString catalogueName(int index);
    static QString tag(int index);
    // The index of a locale's language (any script and country), -1 for a language
    // outside the table.
    static int indexOfLocale(const QLocale &locale);

    explicit LanguageControl(Environment &environment, Settings &settings,
                             const EngineFlags &engineFlags, QObject *parent = nullptr);
    // Removes the catalogue it installed.
    ~LanguageControl() override;

    // Installs the catalogue of `index` in place of the previous one and sets
    // currentLanguage and language; useLanguage keeps the index only when that language
    // is the one shown. Then languageChanged and localTranStatus(isStart).
    void changeLanguage(int index);
    // sendDefaultLanguage with the stored choice, else with the system language's index;
    // nothing for a system language outside the table.
    void getLocalLanguage();

    // The folder the catalogues are read from (tests hand in one of fixture catalogues).
    void setCatalogueDir(const QString &dir);

signals:
    void languageChanged();
    void sendDefaultLanguage(int index);
    void localTranStatus(bool status);

private:
    // A translator with the catalogue of `index` loaded; null when it does not load.
    std::unique_ptr<QTranslator> load(int index) const;

    Environment &m_environment;
    Settings &m_settings;
    const EngineFlags &m_engineFlags;
    QString m_dir;
    std::unique_ptr<QTranslator> m_translator; // installed in the application
};
