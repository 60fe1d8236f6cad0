// The service's accounts: one line each in DIR/accounts, "nick email userid
// profileid digest" separated by tabs. Only the MD5 digest of a password is
// kept, never the password.
#pragma once

#include <string>
#include <vector>

namespace testservice {

struct Account {
    std::string nick;
    std::string email;
    int userid = 0;
    int profileid = 0;
    std::string passwordDigest;  // 32 lower-case hexadecimal digits
};

std::string AccountsPath(const std::string& dir);
// Every well-formed line of the file (others are skipped).
std::vector<Account> LoadAccounts(const std::string& dir);
// Appends an account with the next free ids; false (with a message) when the
// nick is taken or the file cannot be written.
bool AddAccount(const std::string& dir, const std::string& nick, const std::string& email,
                const std::string& password, Account* made, std::string* error);
// The digest of a password as the accounts file keeps it.
std::string PasswordDigest(const std::string& password);
// Account nicks compare without regard to case.
bool SameNick(const std::string& a, const std::string& b);

// "--account DIR NAME PASSWORD".
int AccountCommand(char** arguments);

}  // namespace testservice
