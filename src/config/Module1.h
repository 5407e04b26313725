#pragma once

// The shared procedures every window uses, in one include: the shared connection and its
// procedures (LoadDBServer, OpenDB, ReconnectDB), WriteLog, NextToken and GetKeyValue.
#include "config/GetKeyValue.h"
#include "config/NextToken.h"
#include "config/SharedConnection.h"
#include "config/WriteLog.h"
