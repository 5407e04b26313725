#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace db {

// The sample hospital shipped in <data>/schema: T-SQL scripts, run in name order, that
// create every database of a site with a small set of plausible rows. It gives a new
// user, the demo site and the tests a working site on the embedded engine.

// One batch of a schema script and the line (from 1) where its text starts.
struct SchemaBatch {
    QString sql;
    int line = 1;
};

// Cuts a script at the lines that hold only GO (any letter case, blanks around it
// allowed), with CR LF or LF line ends. Batches holding nothing but blanks are dropped.
QVector<SchemaBatch> schemaBatches(const QString &script);

// <data>/schema.
QString sampleSchemaDir();

// The databases that the scripts of schemaDir create (their CREATE DATABASE statements).
QStringList sampleDatabaseNames(const QString &schemaDir = sampleSchemaDir());

// Connection string of the embedded engine on dbFolder, current database `database`.
QString embeddedConnectionString(const QString &dbFolder, const QString &database = QStringLiteral("master"));

// Creates dbFolder if needed and builds the sample hospital in it by running every script
// of schemaDir. The site is built aside and moved in only when every batch succeeded, so a
// failure leaves dbFolder as it was. Throws DbError naming the script, the batch and its
// line, followed by the engine's description; also when dbFolder already holds one of the
// site's databases.
void createSampleHospital(const QString &dbFolder, const QString &schemaDir = sampleSchemaDir());

// True when dbFolder holds every database that the sample scripts create.
bool sampleHospitalExists(const QString &dbFolder, const QString &schemaDir = sampleSchemaDir());

} // namespace db
