// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The machine's and the program's bitness.
struct TOSInfo
{
    // True when the program is a 32-bit process on a 64-bit kernel.
    static bool IsWOW64();
    static bool kernelIs64Bit();
    static int appBitness(); // from the pointer size
    static int osBitness();
    // "Running on 64-bit OS" or "Running on 32-bit OS".
    static QString osTypeText();
};
