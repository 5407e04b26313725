#pragma once

// Files with chosen modification times, on the test server and in the local tree: the
// server sends a file's time as Last-Modified (in UTC), the local side reads local time.

#include "LocalHttpServer.h"
#include "UpdateFixture.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>

struct ManualUpdateFiles {
    // A fixed local day, so "same day" and "a later day" mean the same on every run.
    static QDate day() { return QDate(2026, 11, 20); }
    static QDateTime localAt(int hour, int dayOffset = 0) { return QDateTime(day().addDays(dayOffset), QTime(hour, 0)); }
    // The server writes its own time without a zone; the test writes it in UTC so that the
    // text the client reads carries exactly this day and hour.
    static QDateTime serverAt(int hour, int dayOffset = 0)
    {
        return QDateTime(day().addDays(dayOffset), QTime(hour, 0), QTimeZone::utc());
    }

    static void stamp(const QString &path, const QDateTime &when)
    {
        QFile f(path);
        if (f.open(QIODevice::ReadWrite))
            f.setFileTime(when, QFileDevice::FileModificationTime);
    }
    // The server copy of RelativePath ("\dir\file") below the server folder "apps".
    static void publish(const LocalHttpServer &server, const QString &relative, const QByteArray &content,
                        const QDateTime &when)
    {
        QString rel = relative;
        rel.replace(u'\\', u'/');
        while (rel.startsWith(u'/'))
            rel.remove(0, 1);
        server.put(QStringLiteral("apps/") + rel, content);
        stamp(server.root() + QStringLiteral("/apps/") + rel, when);
    }
    static QString localPath(const UpdateFixture &site, const QString &relative)
    {
        QString rel = relative;
        rel.replace(u'\\', u'/');
        return site.root() + rel;
    }
    static void install(const UpdateFixture &site, const QString &relative, const QByteArray &content,
                        const QDateTime &when)
    {
        const QString path = localPath(site, relative);
        UpdateFixture::write(path, content);
        stamp(path, when);
    }
};
