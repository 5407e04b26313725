#pragma once

// The sample hospital, built once per test program and copied for each test that changes it.

#include "db/SampleHospital.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class AdminSite {
public:
    // Builds the sample hospital in a folder of its own; returns its path.
    static const QString &sample()
    {
        static QTemporaryDir dir;
        static const QString path = [] {
            const QString p = dir.filePath(QStringLiteral("sample"));
            db::createSampleHospital(p);
            return p;
        }();
        return path;
    }

    // Copies the sample hospital's databases into `folder`.
    static void copyTo(const QString &folder)
    {
        QDir().mkpath(folder);
        for (const QString &file : QDir(sample()).entryList(QDir::Files))
            QFile::copy(QDir(sample()).filePath(file), QDir(folder).filePath(file));
    }
};
