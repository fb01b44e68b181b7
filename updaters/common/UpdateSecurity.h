#pragma once
// What vouches for an update. With a public key installed in the program
// folder ("update.pub", an Ed25519 key in PEM form), the file list
// "UpdateFiles.xml" must come with its detached signature
// ("UpdateFiles.xml.sig", the 64 signature bytes) and verify before any file
// it names is downloaded or run; without the key, updates go as before.
// The key and "security.ini" (the CA file for https servers) are local:
// no file list may name them and no update replaces them.
#include <string>

extern const char kUpdateKeyFile[];         // "update.pub"
extern const char kSecuritySettingsFile[];  // "security.ini"
extern const char kSignatureSuffix[];       // ".sig"

enum SignatureCheck { kNoUpdateKey = 0, kSignatureValid = 1, kSignatureInvalid = 2 };

// True when the program folder holds the update key (readable or not: a
// key that cannot be read refuses every list).
bool UpdateKeyInstalled();
// Checks `file` (Windows path) against its detached signature `signature`
// with the program folder's key. kNoUpdateKey when none is installed.
SignatureCheck CheckUpdateSignature(const std::string& file, const std::string& signature);
// The same with the PEM text of a public key given (tests, tools).
bool VerifyEd25519(const std::string& publicKeyPem, const std::string& data, const std::string& signature);

// The CA file https downloads trust ("security.ini" [Update] "CAFile",
// relative to the program folder unless absolute, as a native path); empty
// for the system's store.
std::string UpdateCaFile();
// True for a destination (folder + name below the program folder) that an
// update must never write: the key and the security settings.
bool IsProtectedUpdateFile(const std::string& lowerCaseKey);
