// A notice body (or update text) as the service sends it, through the filter and then into
// the rich-text document the notice view uses. No crash; the document asks for no picture
// that is not the program's own (a "qrc:" or ":/" resource or an inline "data:" image),
// and the filter leaves its own result as it is.
#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>
#include <QUrl>

#include <cstddef>
#include <cstdint>

#include "fuzzcheck.h"
#include "service/noticehtml.h"

namespace {

// Records what the document asks for; answers nothing.
class RecordingDocument : public QTextDocument
{
public:
    QList<QUrl> pictures;

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type == QTextDocument::ImageResource)
            pictures.append(name);
        return QVariant();
    }
};

bool isOwnPicture(const QUrl &url)
{
    const QString s = url.toString();
    return s.isEmpty() || s.startsWith(QLatin1String("qrc:"), Qt::CaseInsensitive) ||
           s.startsWith(QLatin1String(":/")) ||
           s.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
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
    return 0;
}
