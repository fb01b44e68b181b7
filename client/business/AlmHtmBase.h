#pragma once
// The base of every cached server table of the trading client. A table comes
// from a list handed in (the login answer), else from the table's own server
// query, else from the text the last successful load left in the cache file
// ServerData.ini; whatever text a load obtained is written back there, so that
// a later login can fall back to it. The subclass parses the message into its
// own containers.
//
// The cache file keeps, in section "Info", the table text under the data key
// and, where the subclass has a form key, "1" when that text is in table form
// (empty for list form). Values are read whole, whatever their length.
#include <cstdarg>
#include <string>

#include "client/messages/Common.h"
#include "client/trade/TradeHandler.h"
#include "tradeapi/NestedMsg.h"

// Display mode of the reference queries: a tip only when the query fails.
inline constexpr int kTipOnFailure = 2;

class CAlmHtmBase {
 public:
  // An empty data key keeps the table out of the cache file; an empty form
  // key keeps no form flag (every cached text is then read as a list).
  CAlmHtmBase(const std::string& dataKey, const std::string& formKey, int readBufferSize);
  virtual ~CAlmHtmBase() = default;

  // A list with at least one element is parsed and cached in list form;
  // otherwise the server query runs, and when it fails the cache file is
  // read. True when this call filled the table; a failure is logged, and
  // an earlier success stays visible through IsLoaded.
  virtual bool Load(const ArrayListMsg* list);
  // Runs the table's query; true when the table was filled from the answer.
  virtual bool QueryServer() = 0;
  virtual void LoadFromList(const ArrayListMsg& list) = 0;
  virtual void LoadFromTable(const HashtableMsg& table) = 0;

  // Writes the form flag and the text; false (with a log line) when the
  // cache file could not be written.
  bool SaveCache(const std::string& text, bool isTableForm);
  bool IsCachedTableForm() const;
  // The whole cached text; empty when absent.
  std::string ReadCache() const;
  // Parses the cached text in the form its flag names and hands it to the
  // subclass; false for an empty or unparsable text, or one without rows.
  bool LoadFromCache();

  // True once any load has succeeded.
  bool IsLoaded() const { return m_loaded; }
  const std::string& DataKey() const { return m_dataKey; }

 protected:
  // The shared steps of every QueryServer: the transaction with its failure
  // tip; an answer with rows is cached in table form and parsed.
  template <class Req>
  bool QueryTable(const Transaction<Req, RspHtmTable>& transaction, Req& request, const char* operation) {
    RspHtmTable answer;
    const int result =
        CTradeHandler::Instance().Run(transaction, answer, request, transaction.code, 0, kTipOnFailure, operation);
    return TakeTableAnswer(result, answer.table);
  }
  bool TakeTableAnswer(int result, HashtableMsg& table);

 private:
  std::string m_dataKey;
  std::string m_formKey;
  int m_readBufferSize;
  bool m_loaded = false;
};

// The cache file's section: written as "Info", read as "info" (profile
// section names match without regard to case).
inline constexpr char kServerDataWriteSection[] = "Info";
inline constexpr char kServerDataReadSection[] = "info";

// A whole profile value, read with a buffer of `initialSize` bytes that grows
// until the value fits; the default when the key is absent.
std::string ReadWholeProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                                   const std::string& file, int initialSize);
// A printf-style text of any length.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatTextV(const char* format, va_list args);
// Logs one line of the business data layer at level 1.
void BusinessLog(const char* source, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
