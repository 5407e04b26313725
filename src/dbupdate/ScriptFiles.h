#pragma once

#include <QHash>
#include <QString>

// The text files that the script window writes below a program folder: one insert statement
// per script under updatescripts\, and the two collections ALLScripts.txt and
// ALLScriptsInsert.txt. Failures throw ConfigError with the system's kind of description.
class ScriptFiles {
public:
    static inline const QString AllScripts = QStringLiteral("ALLScripts.txt");
    static inline const QString AllScriptsInsert = QStringLiteral("ALLScriptsInsert.txt");

    // `folder` empty: the program folder at the moment of writing.
    explicit ScriptFiles(QString folder = QString());
    virtual ~ScriptFiles() = default;

    QString folder() const;
    QString scriptsFolder() const { return folder() + QStringLiteral("/updatescripts"); }

    // updatescripts\<id>.txt, replaced by `text` and a line break. An id that is not a plain
    // file name (a separator, "..", nothing) is refused: the file must stay in that folder,
    // which must exist.
    void writeScriptFile(const QString &id, const QString &text);
    // Adds `text` and a line break to one of the two collections.
    virtual void append(const QString &name, const QString &text);

private:
    QString m_folder;
};

// The export's files: the appends are gathered and the two collections are replaced at once
// by commit(), so that an export that fails halfway leaves the previous files whole.
class CollectedScriptFiles : public ScriptFiles {
public:
    using ScriptFiles::ScriptFiles;
    void append(const QString &name, const QString &text) override;
    // Writes both collections (an empty one when nothing was gathered for it).
    void commit();

private:
    QHash<QString, QString> m_text;
};
