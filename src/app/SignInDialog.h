#pragma once

#include "config/SignIn.h"

#include <QDialog>
#include <memory>

namespace Ui { class SignInDialog; }

// The sign-in box of the current-user component: user name and password.
class SignInDialog : public QDialog {
    Q_OBJECT
public:
    explicit SignInDialog(QWidget *parent = nullptr);
    ~SignInDialog() override;

    void setProblem(const QString &problem);
    SignInCredentials credentials() const;

private:
    std::unique_ptr<Ui::SignInDialog> m_ui;
};

// Asks through a modal SignInDialog over the active window.
class WidgetSignInPrompt : public SignInPrompt {
public:
    std::optional<SignInCredentials> askCredentials(const QString &problem) override;
};
