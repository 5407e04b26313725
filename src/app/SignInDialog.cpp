/*
 * Puts a modal sign-in box over the active window and turns the operator's answer into
 * credentials: askCredentials sets the problem text, runs the dialog, and returns the user name
 * and password only when accepted, or nothing on cancel.
 */
#include "app/SignInDialog.h"
#include "ui_SignInDialog.h"

#include <QApplication>
#include <QPushButton>

SignInDialog::SignInDialog(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::SignInDialog>())
{
    m_ui->setupUi(this);
    m_ui->lblProblem->hide();
    // Not every platform theme gives the standard buttons a mnemonic.
    m_ui->buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    m_ui->buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
    connect(m_ui->buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

SignInDialog::~SignInDialog() = default;

void SignInDialog::setProblem(const QString &problem)
{
    m_ui->lblProblem->setText(problem);
    // An empty problem hides the label, so a first prompt shows no error line.
    m_ui->lblProblem->setVisible(!problem.isEmpty());
}

SignInCredentials SignInDialog::credentials() const
{
    // The user name is trimmed; the password is kept exactly as typed.
    return {m_ui->txtUser->text().trimmed(), m_ui->txtPassword->text()};
}

std::optional<SignInCredentials> WidgetSignInPrompt::askCredentials(const QString &problem)
{
    SignInDialog dialog(QApplication::activeWindow());
    dialog.setProblem(problem);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.credentials();
}
