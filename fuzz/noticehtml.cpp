// A notice body (or update text) as the service sends it, through the filter and then into
// a rich-text document that loads what the notice view loads: pictures, and style sheets
// (an inline "data:" one is read and applied, so the pictures it names are asked for too).
// No crash; the document asks for no style sheet at all and for no picture that is not the
// program's own (a "qrc:" or ":/" resource or an inline "data:image/" picture), and the
// filter leaves its own result as it is.
#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>
#include <QUrl>

#include <cstddef>
#include <cstdint>

#include "fuzzcheck.h"
#include "service/noticehtml.h"

namespace {

// Records every address the document asks for. An inline style sheet is answered with its
// text, as the view's own loader answers it; nothing else is answered.
class RecordingDocument : public QTextDocument
{
public:
    QList<QUrl> pictures;
    QList<QUrl> sheets;
    QList<QUrl> others;

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type == QTextDocument::ImageResource) {
            pictures.append(name);
            return QVariant();
        }
        if (type == QTextDocument::StyleSheetResource)
            sheets.append(name);
        else
            others.append(name);
        if (name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0)
            return QTextDocument::loadResource(type, name);
        return QVariant();
    }
};

bool isOwnPicture(const QUrl &url)
{
    const QString s = url.toString();
    return s.isEmpty() || s.startsWith(QLatin1String("qrc:"), Qt::CaseInsensitive) ||
           s.startsWith(QLatin1String(":/")) ||
           s.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz";
        static char *argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    Q_UNUSED(app);

    const QString html = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QString shown = NoticeHtml::stripRemoteImages(html);
    check(NoticeHtml::stripRemoteImages(shown) == shown);

    RecordingDocument document;
    document.setHtml(shown);
    // Laid out as the view lays it out: pictures of the text are asked for here.
    document.setTextWidth(400);
    document.documentLayout()->documentSize();
    for (const QUrl &url : qAsConst(document.pictures))
        check(isOwnPicture(url));
    check(document.sheets.isEmpty() && document.others.isEmpty());
    return 0;
}
