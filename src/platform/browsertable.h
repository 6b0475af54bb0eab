#pragma once

#include <QString>

// The browsers the client knows, by the image names a program-list entry may carry
// (compared case-insensitively): Windows names and the Linux ones.
enum class BrowserKind
{
    None,
    Chrome,
    Firefox,
    InternetExplorer,
    Edge
};

class BrowserTable
{
public:
    // The browser an image name (a file name, not a path) stands for.
    static BrowserKind kindOf(const QString &imageName);
};
