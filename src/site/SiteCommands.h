#pragma once

#include <QStringList>
#include <QTextStream>

// norvix-studio connection --set [--no-test] | --show | --test
int runConnectionCommand(const QStringList &args, QTextStream &out, QTextStream &err);
// norvix-studio doctor [--tsv] [--server HOST[:PORT]] [--folder NAME] [--update-server HOST] [--defaults FILE]
int runDoctorCommand(const QStringList &args, QTextStream &out, QTextStream &err);

void registerSiteCommands();
