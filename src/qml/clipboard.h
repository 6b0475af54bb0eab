#pragma once

#include <QObject>

class QClipboard;

// Puts texts on the system clipboard for the QML ("Qt.Clipboard" 1.0). Any number of
// instances may exist; they all write to the one application clipboard.
class Clipboard : public QObject
{
    Q_OBJECT

public:
    explicit Clipboard(QObject *parent = nullptr);

    // Sets the clipboard proper (never the X11 selection).
    Q_INVOKABLE void setText(const QString &text);

private:
    QClipboard *m_clipboard;
};
