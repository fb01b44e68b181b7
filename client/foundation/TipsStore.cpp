/*
 * Keeps the broadcast records and the tips in two singletons, each created on first use and each
 * touching its container only under its own m_lock. Results leave as copies or numbers, so a
 * window holds no reference into the guarded containers; the reference GetTips returns is the
 * caller's own list.
 */
#include "client/foundation/TipsStore.h"

CPosiStatMgr& CPosiStatMgr::Instance() {
  static CPosiStatMgr instance;
  return instance;
}

bool CPosiStatMgr::Update(const WindVaneRecord& record) {
  if (record.prod_code.empty()) return false;
  CVeltraGuard guard(m_lock);
  m_records[record.prod_code] = record;
  return true;
}

WindVaneRecord CPosiStatMgr::Find(const std::string& prodCode) {
  CVeltraGuard guard(m_lock);
  // operator[] inserts the missing entry, so Contains gives true for this product afterwards; call
  // Contains first to tell the two cases apart.
  return m_records[prodCode];
}

bool CPosiStatMgr::Contains(const std::string& prodCode) {
  CVeltraGuard guard(m_lock);
  return m_records.count(prodCode) != 0;
}

CTipsStore& CTipsStore::Instance() {
  static CTipsStore instance;
  return instance;
}

int CTipsStore::Add(PromptMsg tip) {
  CVeltraGuard guard(m_lock);
  // Numbering and appending happen under one lock, so ids rise in list order even when several
  // threads add tips.
  tip.id = m_nextId++;
  m_tips.push_back(tip);
  return tip.id;
}

int CTipsStore::GetCount() {
  CVeltraGuard guard(m_lock);
  return static_cast<int>(m_tips.size());
}

void CTipsStore::Clear() {
  CVeltraGuard guard(m_lock);
  m_tips.clear();
}

int CTipsStore::CountUnread() {
  CVeltraGuard guard(m_lock);
  int n = 0;
  for (const PromptMsg& t : m_tips)
    if (!t.read) ++n;
  return n;
}

std::list<PromptMsg>& CTipsStore::GetTips(std::list<PromptMsg>& out, int filter) {
  CVeltraGuard guard(m_lock);
  for (const PromptMsg& t : m_tips) {
    if (filter == 0 || (filter == 1 && t.read) || (filter != 0 && filter != 1 && !t.read)) out.push_back(t);
  }
  return out;
}

bool CTipsStore::MarkRead(int id) {
  CVeltraGuard guard(m_lock);
  for (PromptMsg& t : m_tips) {
    if (t.id == id) {
      t.read = true;
      return true;
    }
  }
  return false;
}
