#pragma once

#include <stdint.h>

// The entry points of the engine library ("kivs5"), as the engine exports them. This is
// the only place they are declared: the client resolves them by name and the test
// engine defines them against these same prototypes.
//
// The engine takes 18 machine words, caller-cleaned (the C convention): each text is a
// pointer to a zero-terminated UTF-8 copy followed by its byte length without the
// terminator, each number one word. On the 32-bit build the engine was made for, a word
// is 32 bits; on 64-bit Linux every argument is pointer-wide (intptr_t), which is what
// "one word" means in the x86-64 calling convention as well. The engine may keep the
// text pointers for the life of the process, so the caller never frees them.
extern "C" {
void InitS5Config(const char *user, intptr_t userLength, const char *password,
                  intptr_t passwordLength, const char *uuid, intptr_t uuidLength,
                  intptr_t startPort, intptr_t portNum, intptr_t apiPort, intptr_t programPort,
                  const char *localIp, intptr_t localIpLength, intptr_t messagePort,
                  const char *debugIp, intptr_t debugIpLength, intptr_t debugPort,
                  intptr_t ipBalance, intptr_t effectiveTime);
void ResetS5Config(void);
}

using InitS5ConfigFunction = decltype(&InitS5Config);
using ResetS5ConfigFunction = decltype(&ResetS5Config);
