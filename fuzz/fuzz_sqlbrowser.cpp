// SPDX-License-Identifier: GPL-3.0-or-later
// Answers to the server-discovery request come from any machine that answers on UDP 1434.

#include "FuzzSupport.h"

#include "db/ServerDiscovery.h"

using fuzz::check;
using fuzz::shown;

// Each input is the raw bytes of one discovery answer; the target always returns 0, and only a
// failing check reports a fault.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<db::BrowserInstance> instances =
            db::sqlbrowser::parseResponse(fuzz::bytesOf(data, size));
    for (const db::BrowserInstance &instance : instances) {
        // Every parsed instance must carry a server name, and none of the five fields tested below
        // may hold ';', the separator between records in the answer.
        check(!instance.serverName.isEmpty(), "an instance without a server name");
        for (const QString &value : {instance.serverName, instance.instanceName,
                                     instance.isClustered, instance.version, instance.tcpPort})
            check(!value.contains(u';'), "a value holds the record separator", shown(value));
        // The result is discarded; the call only runs the name builder on parsed names, including
        // an empty instance name.
        db::sqlbrowser::dataSourceName(instance.serverName, instance.instanceName);
    }
    return 0;
}
