#pragma once

#include <QByteArray>
#include <QString>

#include "platform/sockettable.h"

// The socket tables of proc/net (tcp, tcp6, udp, udp6) and the open files of
// proc/PID/fd, under a root folder ("/" for the system, a folder of its own in tests).
class ProcSocketTable : public SocketTable
{
public:
    explicit ProcSocketTable(const QString &root = QStringLiteral("/"));

    QList<SocketRow> tcpRows() const override;
    QList<SocketRow> udpRows() const override;
    QSet<quint64> socketInodesOf(qint64 pid) const override;

    // The rows of one proc/net table text; lines that do not parse are left out.
    static QList<SocketRow> parseTable(const QByteArray &text);

private:
    QList<SocketRow> readTables(const char *v4, const char *v6) const;

    QString m_root;
};
