#pragma once

#include <QAbstractSocket>

#include <sys/socket.h>

// Ends a stand-in's connection without an answer, as a proxy or load balancer that drops
// the link after reading a request does: with a reset (RST, what is unsent dropped), or a
// plain close.
inline void cutLink(QAbstractSocket &socket, bool reset)
{
    if (!reset) {
        socket.disconnectFromHost();
        return;
    }
    // A linger time of 0: the close sends a reset.
    const linger noLinger{1, 0};
    ::setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
    socket.abort();
}
