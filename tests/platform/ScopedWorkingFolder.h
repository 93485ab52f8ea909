#pragma once
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/TempDir.h"

// Makes a temporary folder the working folder for one test, so relative
// program paths ("saves\3.lua") land inside it.
class ScopedWorkingFolder {
public:
    ScopedWorkingFolder() {
        std::vector<char> buffer(4096);
        if (::getcwd(buffer.data(), buffer.size())) mPrevious = buffer.data();
        if (::chdir(mDir.Path().c_str()) != 0) std::abort();
    }
    ~ScopedWorkingFolder() {
        if (!mPrevious.empty() && ::chdir(mPrevious.c_str()) != 0) std::abort();
    }
    const testing_support::TempDir& Dir() const { return mDir; }

private:
    testing_support::TempDir mDir;
    std::string mPrevious;
};

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : mName(name) {
        if (const char* old = std::getenv(name)) {
            mHad = true;
            mOld = old;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (mHad)
            ::setenv(mName.c_str(), mOld.c_str(), 1);
        else
            ::unsetenv(mName.c_str());
    }

private:
    std::string mName;
    std::string mOld;
    bool mHad = false;
};
