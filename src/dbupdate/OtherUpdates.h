#pragma once

#include <memory>

class SchemaStatements;
class clsCurrentUser;
namespace db { class Connection; }

// The rate and radiology upgrades behind cmdOtherUpdates(0) to (3), statements through
// ExecuteIfNotEmpty (a column that exists makes its statement fail harmlessly):
// 0 and 1 add the rate, discount and turnaround columns to every examination code table;
// 2 adds the workflow columns to each radiology section's request and result tables (the
// revenue list of the current-user component names them); 3 adds and fills the revenue
// table's include, exclude and examination-table fields.
void OtherUpdates(SchemaStatements &s, int index);

// Signs in through the current-user component the first time; a successful sign-in is kept
// for later calls. nullptr when the sign-in did not succeed (the next call asks again).
// The component works on `connection`.
std::shared_ptr<clsCurrentUser> LoginComponent(db::Connection &connection);
// Forgets a kept sign-in (a new site, a test).
void forgetLoginComponent();
