/*
 * Keeps accounts as lines of tab-separated text in one file, which is read anew for each addition
 * and changed by appending. AddAccount checks the fields, loads the file to look for a taken nick
 * and to work out the next ids, then writes the new line. AccountCommand runs that from
 * command-line arguments and turns the result into an exit status. No account stays in memory
 * between calls, so the file is the one shared state.
 */
#include "tools/testservice/Accounts.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/md5/md5.h"

namespace testservice {

namespace {
constexpr size_t kMaxField = 64;
// Ids start high enough to be told apart from counts in the tests.
constexpr int kFirstUserId = 1000;
constexpr int kFirstProfileId = 5000;

// Tabs, blanks and line ends all lie below 0x21, so a field that passes cannot break the line
// format of the file.
bool plainField(const std::string& text)
{
    if (text.empty() || text.size() > kMaxField)
        return false;
    // The bytes are taken as unsigned, or those from 0x80 up could turn negative and be refused as
    // control characters.
    for (unsigned char c : text)
        if (c < 0x21 || c == '\\' || c == 0x7F)
            return false;
    return true;
}
}  // namespace

std::string AccountsPath(const std::string& dir) { return dir + "/accounts"; }

// Equal lengths are checked first, so that the loop can index both strings. The casts matter
// because tolower is undefined for negative values.
bool SameNick(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string PasswordDigest(const std::string& password)
{
    // Room for 32 hexadecimal digits and the terminator that ends the returned string.
    char digest[33];
    MD5Digest(password.data(), password.size(), digest);
    return digest;
}

std::vector<Account> LoadAccounts(const std::string& dir)
{
    std::vector<Account> accounts;
    std::ifstream in(AccountsPath(dir));
    std::string line;
    // The cap bounds time and memory on a huge file; lines past the 100000th account are not read.
    while (accounts.size() < 100000 && std::getline(in, line)) {
        std::istringstream fields(line);
        Account a;
        std::string userid, profileid;
        // A line with fewer than five fields fails one of these reads and is skipped.
        if (!std::getline(fields, a.nick, '\t') || !std::getline(fields, a.email, '\t') ||
            !std::getline(fields, userid, '\t') || !std::getline(fields, profileid, '\t') ||
            !std::getline(fields, a.passwordDigest, '\t'))
            continue;
        if (!plainField(a.nick) || !plainField(a.email) || a.passwordDigest.size() != 32)
            continue;
        a.userid = std::atoi(userid.c_str());
        a.profileid = std::atoi(profileid.c_str());
        // atoi gives 0 for text that is no number, so such ids are dropped here too.
        if (a.userid <= 0 || a.profileid <= 0)
            continue;
        accounts.push_back(a);
    }
    return accounts;
}

bool AddAccount(const std::string& dir, const std::string& nick, const std::string& email,
                const std::string& password, Account* made, std::string* error)
{
    // These limits are tighter than kMaxField, so LoadAccounts accepts every nick and e-mail
    // written here.
    if (!plainField(nick) || nick.size() > 30 || !plainField(email) || email.size() > 50) {
        *error = "a nick of 1-30 and an e-mail of 1-50 visible characters, without backslashes";
        return false;
    }
    // The characters of a password are not checked, because only its digest reaches the file.
    if (password.empty() || password.size() > 30) {
        *error = "a password of 1-30 characters";
        return false;
    }
    std::vector<Account> accounts = LoadAccounts(dir);
    Account a;
    a.userid = kFirstUserId;
    a.profileid = kFirstProfileId;
    for (const Account& old : accounts) {
        if (SameNick(old.nick, nick)) {
            *error = "the nick is taken";
            return false;
        }
        // Each new id is one above the highest in use: with 1000 and 1004 present the next is
        // 1005, and the gap is not filled. The first account gets 1000 and 5000.
        if (old.userid >= a.userid)
            a.userid = old.userid + 1;
        if (old.profileid >= a.profileid)
            a.profileid = old.profileid + 1;
    }
    a.nick = nick;
    a.email = email;
    a.passwordDigest = PasswordDigest(password);
    std::ofstream out(AccountsPath(dir), std::ios::app);
    out << a.nick << '\t' << a.email << '\t' << a.userid << '\t' << a.profileid << '\t' << a.passwordDigest << '\n';
    if (!out) {
        *error = "cannot write " + AccountsPath(dir);
        return false;
    }
    // made may be null; error may not, since each failure writes to it.
    if (made)
        *made = a;
    return true;
}

int AccountCommand(char** arguments)
{
    // Three strings are read without a count, so the caller must have checked that they are there.
    std::string dir = arguments[0], nick = arguments[1], password = arguments[2];
    std::string error;
    Account made;
    // The e-mail an account gets when the console names none.
    if (!AddAccount(dir, nick, nick + "@krex2004ps2.com", password, &made, &error)) {
        std::fprintf(stderr, "testservice: %s\n", error.c_str());
        return 1;
    }
    std::printf("account %s profile %d\n", made.nick.c_str(), made.profileid);
    return 0;
}

}  // namespace testservice
