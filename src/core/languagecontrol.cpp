/*
 * Keeps the interface language as an index into a table of catalogue files and tags.
 * changeLanguage loads the chosen catalogue, or English when it does not load, and swaps it for
 * the previously installed translator. It then writes the shown index and tag to the shared
 * environment, stores the choice in the settings only when it was honoured, and emits.
 * getLocalLanguage only reports an index through sendDefaultLanguage. The destructor uninstalls
 * whatever translator is still held.
 */
#include "core/languagecontrol.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTranslator>

#include "core/base/appstate.h"
#include "core/base/logging.h"

namespace {

struct LanguageEntry
{
    const char *catalogue;
    const char *tag;
};

// The language table, by index.
constexpr LanguageEntry kLanguages[LanguageControl::kLanguageCount] = {
    {"os_language_English.qm", "en"},   {"os_language_ChineseTraditional.qm", "zh_hk"},
    {"os_language_Indonesia.qm", "id"}, {"os_language_Rusia.qm", "ru"},
    {"os_language_German.qm", "de"},    {"os_language_Korea.qm", "ko"},
    {"os_language_France.qm", "fr"},    {"os_language_Spain.qm", "es"},
};

// Guards every read of kLanguages: catalogueName and tag map an index outside the table to 0
// instead of indexing out of bounds.
bool isListed(int index)
{
    return index >= 0 && index < LanguageControl::kLanguageCount;
}

} // namespace

QString LanguageControl::defaultCatalogueDir()
{
    return QStringLiteral(":/internationalization");
}

QString LanguageControl::catalogueName(int index)
{
    return QLatin1String(kLanguages[isListed(index) ? index : 0].catalogue);
}

QString LanguageControl::tag(int index)
{
    return QLatin1String(kLanguages[isListed(index) ? index : 0].tag);
}

// Only the language is matched, so any Chinese locale, of any script or country, gives index 1.
int LanguageControl::indexOfLocale(const QLocale &locale)
{
    switch (locale.language()) {
    case QLocale::English:
        return 0;
    case QLocale::Chinese:
        return 1;
    case QLocale::Indonesian:
        return 2;
    case QLocale::Russian:
        return 3;
    case QLocale::German:
        return 4;
    case QLocale::Korean:
        return 5;
    case QLocale::French:
        return 6;
    case QLocale::Spanish:
        return 7;
    default:
        return -1;
    }
}

LanguageControl::LanguageControl(Environment &environment, Settings &settings,
                                 const EngineFlags &engineFlags, QObject *parent)
    : QObject(parent), m_environment(environment), m_settings(settings), m_engineFlags(engineFlags),
      m_dir(defaultCatalogueDir())
{
}

// The application holds only a pointer to the installed translator, so it is removed before the
// unique_ptr deletes it.
LanguageControl::~LanguageControl()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

void LanguageControl::setCatalogueDir(const QString &dir)
{
    m_dir = dir;
}

std::unique_ptr<QTranslator> LanguageControl::load(int index) const
{
    // QTranslator::load tries shortened names ("os_language.qm", ...) when the file is
    // missing; only the table's own file counts.
    const QString path = m_dir + QLatin1Char('/') + catalogueName(index);
    auto translator = std::make_unique<QTranslator>();
    if (!QFileInfo::exists(path) || !translator->load(path))
        return nullptr;
    return translator;
}

void LanguageControl::changeLanguage(int index)
{
    int shown = index;
    // An unlisted index is not loaded at all and takes the English fallback below.
    std::unique_ptr<QTranslator> translator = isListed(index) ? load(index) : nullptr;
    if (translator) {
        qCInfo(lcCore).noquote()
            << QStringLiteral("changeLanguage %1: loaded %2").arg(index).arg(catalogueName(index));
    } else {
        qCWarning(lcCore).noquote()
            << QStringLiteral("changeLanguage %1: no catalogue %2; English instead")
                   .arg(index)
                   .arg(isListed(index) ? catalogueName(index) : QStringLiteral("in the table"));
        // For example, index 5 without a catalogue shows 0 and loads English. useLanguage keeps
        // its old value, and the environment gets 0 and "en". A failed index 0 is not tried twice.
        shown = 0;
        if (index != 0)
            translator = load(0);
        if (!translator)
            qCWarning(lcCore).noquote()
                << "changeLanguage: the English catalogue did not load either; source texts";
    }

    // The old translator is removed even when the new one is null, so a double failure leaves the
    // source texts. Assigning m_translator then frees the old one.
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    m_translator = std::move(translator);
    if (m_translator)
        QCoreApplication::installTranslator(m_translator.get());

    // A choice is kept only when it is what the user sees, so that a later build with
    // that catalogue still follows the system's language.
    if (shown == index)
        m_settings.useLanguage = index;
    m_environment.currentLanguage = shown;
    m_environment.language = tag(shown);

    emit languageChanged();
    emit localTranStatus(m_engineFlags.isStart);
}

void LanguageControl::getLocalLanguage()
{
    const int stored = m_settings.useLanguage;
    qCInfo(lcCore) << "getLocalLanguage: useLanguage" << stored;
    // -1 means no stored choice. Any other stored value is sent as it is, without a check against
    // the table.
    if (stored != -1) {
        emit sendDefaultLanguage(stored);
        return;
    }
    const QLocale &system = m_environment.systemLocale;
    const int index = indexOfLocale(system);
    // Nothing is emitted, so the current language stays as it is.
    if (index < 0) {
        qCInfo(lcCore).noquote() << "getLocalLanguage: system language"
                                 << QLocale::languageToString(system.language())
                                 << "is not offered; the interface stays in English";
        return;
    }
    emit sendDefaultLanguage(index);
}
