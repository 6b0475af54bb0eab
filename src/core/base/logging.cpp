/*
 * Defines the program's logging categories, one per subsystem. kiv.wire alone starts at warnings,
 * so its debug and info lines stay off unless logging rules enable them.
 */
#include "core/base/logging.h"

Q_LOGGING_CATEGORY(lcApp, "kiv.app")
Q_LOGGING_CATEGORY(lcCore, "kiv.core")
Q_LOGGING_CATEGORY(lcModel, "kiv.model")
Q_LOGGING_CATEGORY(lcStorage, "kiv.storage")
Q_LOGGING_CATEGORY(lcService, "kiv.service")
Q_LOGGING_CATEGORY(lcWire, "kiv.wire", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRuntime, "kiv.runtime")
Q_LOGGING_CATEGORY(lcBinding, "kiv.binding")
Q_LOGGING_CATEGORY(lcPhone, "kiv.phone")
Q_LOGGING_CATEGORY(lcQml, "kiv.qml")
Q_LOGGING_CATEGORY(lcPlatform, "kiv.platform")
