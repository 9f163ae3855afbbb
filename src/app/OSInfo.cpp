// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/OSInfo.h"

#include <QSysInfo>

// Counts the kernel as 64-bit when the architecture name contains "64", as x86_64 and arm64 do, or
// is s390x, whose name lacks it.
bool TOSInfo::kernelIs64Bit()
{
    const QString machine = QSysInfo::currentCpuArchitecture();
    return machine.contains(QLatin1String("64")) || machine == QLatin1String("s390x");
}

int TOSInfo::appBitness()
{
    // The pointer size is 4 or 8 bytes, giving 32 or 64.
    return QT_POINTER_SIZE * 8;
}

bool TOSInfo::IsWOW64()
{
    return appBitness() == 32 && kernelIs64Bit();
}

int TOSInfo::osBitness()
{
    return kernelIs64Bit() ? 64 : 32;
}

QString TOSInfo::osTypeText()
{
    return kernelIs64Bit() ? QStringLiteral("Running on 64-bit OS") : QStringLiteral("Running on 32-bit OS");
}
