#pragma once

#include <QString>
#include <optional>

// The current-user component's sign-in asks the operator for a user name and a password.
// Asking is a window's job: the GUI installs a SignInPrompt; the component checks what the
// operator typed against the password table.
struct SignInCredentials {
    QString userName;
    QString password;
};

class SignInPrompt {
public:
    virtual ~SignInPrompt() = default;
    // `problem` is empty on the first ask and says what went wrong on a repeated ask
    // ("Wrong user name or password."). std::nullopt means the operator cancelled.
    virtual std::optional<SignInCredentials> askCredentials(const QString &problem) = 0;
};

// The caller keeps ownership; nullptr removes the prompt (sign-in is then not possible).
void setSignInPrompt(SignInPrompt *prompt);
SignInPrompt *signInPrompt();
