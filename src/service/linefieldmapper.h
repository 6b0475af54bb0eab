#pragma once

class ProxyServerInfo;
struct LineRow;

// Writes a line's own fields (place, provider, cipher tokens, address and the values
// derived from them) onto a new line object. The catalogue's line-list reply and the
// engine's bound lines both build their lines through it; whether the line is bound, and
// where, each of them writes itself.
//
// A field the row leaves unset (id 0, no region, no masked address) keeps the line's
// default, so a fresh line is written no more than it needs: one reply makes thousands.
// The line must be new: nothing is connected to it yet, so its fields are written without
// the change signals nobody could hear. The rvalue form takes the row's texts over.
class LineFieldMapper
{
public:
    static void write(const LineRow &row, ProxyServerInfo &line);
    static void write(LineRow &&row, ProxyServerInfo &line);

private:
    template <typename Row> static void writeFields(Row &&row, ProxyServerInfo &line);
};
