#include "WindowKeysAndLayout.h"
#include "app/SignInDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// The sign-in box as the operator meets it: typed fields come back, Cancel gives nothing.
class tst_signin : public QObject {
    Q_OBJECT

    // Answers the modal box once it is up.
    static void whenShown(std::function<void(QDialog *)> act)
    {
        QTimer::singleShot(0, [act] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(d);
            act(d);
        });
    }

private Q_SLOTS:
    void typedCredentialsComeBack()
    {
        whenShown([](QDialog *d) {
            QVERIFY(d->findChild<QLabel *>(QStringLiteral("lblProblem"))->isVisible());
            QCOMPARE(d->findChild<QLabel *>(QStringLiteral("lblProblem"))->text(), QStringLiteral("Wrong user name or password."));
            d->findChild<QLineEdit *>(QStringLiteral("txtUser"))->setText(QStringLiteral(" 8 "));
            d->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(QStringLiteral("7DA2 "));
            d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        WidgetSignInPrompt prompt;
        const auto answer = prompt.askCredentials(QStringLiteral("Wrong user name or password."));
        QVERIFY(answer.has_value());
        QCOMPARE(answer->userName, QStringLiteral("8"));
        QCOMPARE(answer->password, QStringLiteral("7DA2 "));   // a password is taken as typed
    }

    // Both boxes are labelled (Alt+U, Alt+P reach them), the buttons have mnemonics of their
    // own, and Escape cancels.
    void keyboard()
    {
        QStringList problems;
        whenShown([&problems](QDialog *d) {
            problems = unlabelledInputs(d) + mnemonicProblems(d) + tabOrderProblems(d);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        WidgetSignInPrompt prompt;
        QVERIFY(!prompt.askCredentials(QString()).has_value());
        QCOMPARE(problems, QStringList());
    }

    void cancelGivesNothing()
    {
        whenShown([](QDialog *d) {
            QVERIFY(!d->findChild<QLabel *>(QStringLiteral("lblProblem"))->isVisible());
            d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        });
        WidgetSignInPrompt prompt;
        QVERIFY(!prompt.askCredentials(QString()).has_value());
    }
};

QTEST_MAIN(tst_signin)
#include "tst_signin.moc"
