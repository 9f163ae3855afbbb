// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliOptions.h"
#include "cli/CliRunner.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // mid(1) drops the program's own path. A parse error prints the message and the usage text,
    // and exits with 2, the same status run gives for unusable arguments.
    const cli::ParseResult parsed = cli::parseArguments(app.arguments().mid(1));
    if (!parsed.error.isEmpty()) {
        err << parsed.error << '\n' << cli::usageText();
        return 2;
    }
    cli::CliOptions options = parsed.options;
    QTextStream in(stdin);
    // The password is settled in options from the standard input stream before run sees them.
    cli::readPassword(options, in);
    return cli::run(options, out, err);
}
