#pragma once
// Placeholder until the embedded engine lands.
#include "db/Driver.h"
#include "db/DbError.h"
namespace db {
class EmbeddedDriver : public Driver {
public:
    void open(const ConnectionString &) override { throw DbError(QStringLiteral("embedded engine not built yet")); }
    void close() override {}
    bool isOpen() const override { return false; }
    qint64 execute(const QString &, const QVector<QVariant> &) override { return -1; }
    ResultSet query(const QString &, bool, const QVector<QVariant> &) override { return {}; }
    void updateRow(const UpdateTarget &, const QStringList &, const Row &, const QVector<int> &, const Row &) override {}
    Row insertRow(const UpdateTarget &, const QStringList &, const QVector<int> &, const Row &) override { return {}; }
    QString defaultDatabase() const override { return {}; }
    void setDefaultDatabase(const QString &) override {}
    void beginTransaction() override {}
    void commitTransaction() override {}
    void rollbackTransaction() override {}
    void setCommandTimeout(int) override {}
};
}
