// libFuzzer harness of the embedded engine's T-SQL adapter: any bytes, read as T-SQL text,
// go through the tokenizer, the statement splitter, the rewriter and SQLite. Errors are
// expected; a crash, a hang or a sanitizer report is a fault.
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/embedded/StatementSplitter.h"
#include "db/embedded/TSqlRewriter.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>

namespace {

db::Connection &connection()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/norvix-fuzz-XXXXXX"));
    static std::unique_ptr<db::Connection> conn;
    if (!conn || !conn->isOpen()) {
        conn = std::make_unique<db::Connection>();
        conn->setCommandTimeout(1);
        conn->open(QStringLiteral("Server=embedded:%1;database=master").arg(dir.path()));
        const char *const setup[] = {
            "CREATE DATABASE Billing", "CREATE DATABASE Patient_DATA",
            "CREATE TABLE Billing..tbBillDailyBill (SequenceNumber bigint IDENTITY (1, 1) NOT NULL, IDNum varchar(20), "
            "TransDate datetime, Amount money)",
            "CREATE TABLE Patient_DATA..tbPatient (IDNum varchar(20), AdmDate datetime, RoomID varchar(10))",
            "INSERT INTO Billing..tbBillDailyBill (IDNum, TransDate, Amount) VALUES ('P1', '2026-12-01 10:00:00', 5)",
            "USE Patient_DATA"};
        for (const char *sql : setup) {
            try {
                conn->execute(QString::fromUtf8(sql));
            } catch (const db::DbError &) {
            }
        }
    }
    return *conn;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    db::Connection &conn = connection();
    try {
        // splitting alone, then the whole way through the engine
        db::embedded::splitStatements(db::embedded::tokenize(sql));
        conn.execute(sql);
    } catch (const db::DbError &) {
    }
    try {
        conn.openRecordset(sql, db::CursorType::ForwardOnly, db::LockType::Optimistic);
    } catch (const db::DbError &) {
    }
    // a statement left open by the input must not leak into the next one
    if (conn.isOpen() && conn.driver()) {
        try {
            conn.execute(QStringLiteral("IF 1 = 0 SELECT 1"));
        } catch (const db::DbError &) {
        }
    }
    return 0;
}
