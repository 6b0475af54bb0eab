#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The pages of the main window and the tabs (object names, left navigation first) that a
// user checks to show each: what the layout test and the screenshot tool walk through.
struct MainWindowPage
{
    const char *name;
    QStringList tabs;
};

inline const QList<MainWindowPage> &mainWindowPages()
{
    static const QList<MainWindowPage> pages{
        {"proxylist", {QStringLiteral("rotatingTab"), QStringLiteral("proxyListTab")}},
        {"today", {QStringLiteral("rotatingTab"), QStringLiteral("todayListTab")}},
        {"favorite", {QStringLiteral("rotatingTab"), QStringLiteral("favoriteListTab")}},
        {"autoproxy", {QStringLiteral("rotatingTab"), QStringLiteral("autoProxyTab")}},
        {"apiproxy", {QStringLiteral("rotatingTab"), QStringLiteral("apiProxyTab")}},
        {"static", {QStringLiteral("staticTab")}},
        {"program", {QStringLiteral("programProxyTab"), QStringLiteral("programTab")}},
        {"programauto", {QStringLiteral("programProxyTab"), QStringLiteral("autoProxyProgramTab")}},
        {"useragent", {QStringLiteral("programProxyTab"), QStringLiteral("userAgentTab")}},
        {"programsetting",
         {QStringLiteral("programProxyTab"), QStringLiteral("programSettingTab")}},
        {"setting", {QStringLiteral("settingTab")}},
    };
    return pages;
}
