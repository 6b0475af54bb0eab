#pragma once

#include <QString>

// The signed-in user's account values that "proxy.json" keeps beside the settings. In
// memory they live in UserInfo; the file holds password, pwd and session_id only in the
// protected form.
struct AccountFields
{
    QString username;
    QString password; // the user's own password
    QString pwd;      // the scrambled password the server gave at sign-in
    QString email;
    QString sessionId; // "session_id"
};
