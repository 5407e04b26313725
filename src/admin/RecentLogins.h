#pragma once

#include "admin/AuditRun.h"
#include "admin/AuditTable.h"

namespace db { class Connection; }

// The 100 most recent log-ins, newest first: LoginDate, EmpID, EmpName (empty for an
// employee no longer in the password table) and DepartmentID. The log receives a header
// entry with the column names separated by tabs, then one entry per row.
AuditBuildResult buildRecentLogins(db::Connection &c, AuditTable &table, const AuditRun &run = {});
