#pragma once
// Short request process: wraps one request in its interface's envelope,
// sends it over a connected short connection, collects the length-framed
// reply until it is complete or the timeout passes, and unwraps it.
//
//   interface 1 (authentication): RSA with the server certificate out,
//                                 RSA with the client certificate back
//   interface 2 (trade):          3DES with the session id (plain in direct
//                                 login); replies by marker byte
//   interface 3 (query):          plain; replies by marker byte
//   interface 4 (risk):           3DES with the fixed risk id; replies by
//                                 marker byte, then one header byte set
#include <string>

#include "tradeapi/Packet.h"
#include "tradeapi/TcpHandler.h"
#include "tradeapi/TcpShortComm.h"

class CTcpShortProcess : public virtual CTcpHandler {
 public:
  CTcpShortProcess() : m_pConfig(nullptr), m_pComm(nullptr) {}
  ~CTcpShortProcess() override {}

  virtual int Init(CConfig* config);
  // Below 0 failure; 0: the caller sends the request unchanged; 1: sent.
  virtual int SendRequest(CPacket& request) = 0;
  // Below 0 failure; 0: the received bytes are the reply; 1: reply filled.
  virtual int DecodeReply(const char* bytes, unsigned int length, CPacket& reply) = 0;
  // One exchange: 0 when a complete, well-formed reply was taken, else -1.
  virtual int SendPacket(CPacket& request, CPacket& reply, int timeoutSeconds);

  void GetLengthRule(tagLengthRule* rule) override { StandardRule(rule); }
  void SetComm(CTcpShortComm* comm) { m_pComm = comm; }

 protected:
  CConfig* m_pConfig;
  CTcpShortComm* m_pComm;
};

class CProcessInterfaceB1C : public CTcpShortProcess {
 public:
  int Init(CConfig* config) override;
  int SendRequest(CPacket& request) override;
  int DecodeReply(const char* bytes, unsigned int length, CPacket& reply) override;

 private:
  std::string m_strClientCert;
  std::string m_strServerCert;
  std::string m_strCertPassword;
};

// Shared by the interfaces whose replies carry a marker byte.
class CProcessInterfaceMarked : public CTcpShortProcess {
 public:
  CProcessInterfaceMarked();
  int DecodeReply(const char* bytes, unsigned int length, CPacket& reply) override;

 protected:
  // Sends eight length digits, "2", the id and the 3DES ciphertext of the
  // whole request.
  int SendEnciphered(CPacket& request);

  std::string m_strKey;
  std::string m_strIv;
  std::string m_strId;
  bool m_bMarkHeader;  // interface 4 sets one header byte after unwrapping
};

class CProcessInterfaceB2C : public CProcessInterfaceMarked {
 public:
  int Init(CConfig* config) override;
  int SendRequest(CPacket& request) override;
};

class CProcessInterfaceB3C : public CProcessInterfaceMarked {
 public:
  int Init(CConfig* config) override;
  int SendRequest(CPacket& request) override { return 0; }
};

class CProcessInterfaceB4C : public CProcessInterfaceMarked {
 public:
  CProcessInterfaceB4C() { m_bMarkHeader = true; }
  int SendRequest(CPacket& request) override;
};

// Envelope helpers, usable on their own.
namespace envelope {
// Triple DES (EDE, three keys) in CBC mode with standard padding. Decryption
// fails on a length that is no multiple of 8 or on bad padding.
bool Des3Encrypt(const std::string& key, const std::string& iv, const std::string& in, std::string& out);
bool Des3Decrypt(const std::string& key, const std::string& iv, const std::string& in, std::string& out);
// RSA PKCS #1 v1.5 in 100-byte blocks with the public key of a PEM
// certificate; -1 when the certificate cannot be read.
int RsaEncryptWithCert(const std::string& certPath, const std::string& plain, std::string& out);
// RSA PKCS #1 v1.5 decryption block by block with the private key of a
// PKCS #12 file; -1 on a missing or bad file, a wrong password, a key other
// than RSA or a block that does not decrypt.
int RsaDecryptWithPfx(const std::string& pfxPath, const std::string& password, const std::string& cipher,
                      std::string& out);
// Inflates gzip data; fails on corrupt or unfinished data and when the
// result would exceed `bound` bytes.
bool GzipInflate(const char* data, size_t length, size_t bound, std::string& out);
}  // namespace envelope
