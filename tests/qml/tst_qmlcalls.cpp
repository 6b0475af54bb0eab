// The main window's call(name, ...) calls a Controller operation by name and skips a name
// the Controller lacks with no more than a log line. An operation the
// Controller has goes through it only by mistake, and then a later rename or a typo in
// the name is skipped just as quietly, so such operations are called directly. This
// reads the QML sources and fails for every name handed to call() that the Controller's
// meta-object has.
#include <QtTest>

#include <QDirIterator>
#include <QRegularExpression>

#include "core/controller.h"
#include "testenv.h"

namespace {

// The source without its comments; strings and template literals are kept, so a "//" in
// a URL does not cut the line short.
QString withoutComments(const QString &source)
{
    QString out;
    out.reserve(source.size());
    QChar quote;
    for (int i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        const QChar next = i + 1 < source.size() ? source.at(i + 1) : QChar();
        if (!quote.isNull()) {
            out += c;
            if (c == QLatin1Char('\\') && !next.isNull()) {
                out += next;
                ++i;
            } else if (c == quote) {
                quote = QChar();
            }
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')) {
            quote = c;
            out += c;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            while (i < source.size() && source.at(i) != QLatin1Char('\n'))
                ++i;
            out += QLatin1Char('\n');
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int end = source.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? source.size() : end + 1;
            out += QLatin1Char(' ');
        } else {
            out += c;
        }
    }
    return out;
}

// The names passed as a string literal to call( or mainWindow.call(, in order. Another
// object's call (Function.prototype.call, as in "slice.call(arguments, 1)") is not the
// main window's. (An escaped literal: moc gives up on this file with a raw string here.)
QStringList calledNames(const QString &source)
{
    static const QRegularExpression re(QStringLiteral(
        "(?<![\\w$.])(?:mainWindow\\s*\\.\\s*)?call\\s*\\(\\s*([\"'])([^\"'\\\\]*)\\1"));
    QStringList names;
    QRegularExpressionMatchIterator it = re.globalMatch(withoutComments(source));
    while (it.hasNext())
        names << it.next().captured(2);
    return names;
}

// Every method name of the Controller's meta-object, QObject's included: the QML reaches
// each of them by name, whatever its arguments.
QSet<QString> controllerMethodNames()
{
    QSet<QString> names;
    const QMetaObject &meta = Controller::staticMetaObject;
    for (int i = 0; i < meta.methodCount(); ++i)
        names.insert(QString::fromLatin1(meta.method(i).name()));
    return names;
}

} // namespace

class TestQmlCalls : public QObject
{
    Q_OBJECT

private slots:
    void extractsTheNamesHandedToCall_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("bare") << QStringLiteral("call(\"getConfig\");")
                              << QStringList{QStringLiteral("getConfig")};
        QTest::newRow("main window, arguments")
            << QStringLiteral("mainWindow.call('stopProgramProxy', true);")
            << QStringList{QStringLiteral("stopProgramProxy")};
        QTest::newRow("spaces and a line break")
            << QStringLiteral("x = mainWindow . call (\n  \"getPartnerInfo\" )")
            << QStringList{QStringLiteral("getPartnerInfo")};
        QTest::newRow("two on a line, in order")
            << QStringLiteral("call(\"a\"); mainWindow.call(\"b\", call(\"c\"))")
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        QTest::newRow("inside an expression")
            << QStringLiteral("var l = mainWindow.call(\"getProcessInfoList\") || [];")
            << QStringList{QStringLiteral("getProcessInfoList")};
        QTest::newRow("Function.prototype.call")
            << QStringLiteral("f.apply(Controller, Array.prototype.slice.call(arguments, 1));")
            << QStringList();
        QTest::newRow("another object's call")
            << QStringLiteral("other.call(\"checkIp\"); recall(\"checkIp\")") << QStringList();
        QTest::newRow("name not a literal") << QStringLiteral("call(name)") << QStringList();
        QTest::newRow("line comment") << QStringLiteral("// call(\"checkIp\")\ncall(\"x\")")
                                      << QStringList{QStringLiteral("x")};
        QTest::newRow("block comment") << QStringLiteral("/* call(\"checkIp\")\n */ call(\"x\")")
                                       << QStringList{QStringLiteral("x")};
        QTest::newRow("a URL is no comment")
            << QStringLiteral("var u = \"https://host/\"; call(\"x\")")
            << QStringList{QStringLiteral("x")};
        QTest::newRow("inside a string")
            << QStringLiteral("console.info(\"call(\\\"x\\\")\")") << QStringList();
    }

    void extractsTheNamesHandedToCall()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, names);
        QCOMPARE(calledNames(source), names);
    }

    void theControllerNamesAreThoseOfItsMetaObject()
    {
        const QSet<QString> names = controllerMethodNames();
        // Q_INVOKABLE, with and without default arguments, a slot, a signal, QObject's.
        QVERIFY(names.contains(QStringLiteral("checkIp")));
        QVERIFY(names.contains(QStringLiteral("getLineList")));
        QVERIFY(names.contains(QStringLiteral("externMessageReceived")));
        QVERIFY(names.contains(QStringLiteral("loginStatus")));
        QVERIFY(names.contains(QStringLiteral("deleteLater")));
        QVERIFY(!names.contains(QStringLiteral("noSuchOperation")));
    }

    // Every QML file of the program and of the test harness.
    void callIsOnlyForOperationsTheControllerLacks()
    {
        const QString root = TestEnv::sourceDir();
        QVERIFY2(!root.isEmpty(), "KIV_SOURCE_DIR is not set");
        const QSet<QString> methods = controllerMethodNames();
        QStringList files;
        QStringList misuses;
        int calls = 0;
        for (const QString &dir :
             {QStringLiteral("/src/qml"), QStringLiteral("/tests/qml/harness")}) {
            QVERIFY2(QFileInfo(root + dir).isDir(), qPrintable(root + dir));
            QDirIterator it(root + dir, {QStringLiteral("*.qml")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                files << path;
                QFile file(path);
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
                const QStringList names = calledNames(QString::fromUtf8(file.readAll()));
                calls += names.size();
                for (const QString &name : names) {
                    if (methods.contains(name))
                        misuses << QFileInfo(path).fileName() + QStringLiteral(": ") + name;
                }
            }
        }
        QVERIFY2(files.size() > 1, qPrintable(files.join(QLatin1Char(' '))));
        // The scan reads the file that defines call().
        QVERIFY(files.contains(root + QStringLiteral("/src/qml/main.qml")));
        qInfo("%d call() sites in %d files", calls, int(files.size()));
        QVERIFY2(misuses.isEmpty(), qPrintable(QStringLiteral("call the Controller directly: ") +
                                               misuses.join(QStringLiteral(", "))));
    }
};

QTEST_GUILESS_MAIN(TestQmlCalls)
#include "tst_qmlcalls.moc"
