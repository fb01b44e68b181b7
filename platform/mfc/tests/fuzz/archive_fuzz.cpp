// Fuzz target: reading an archive — objects with their class tags, strings,
// counts and collections.
#include <afx.h>

#include <cstddef>
#include <cstdint>

#include <algorithm>
#include <vector>

// Every node made during one run; references may form cycles, so nodes do
// not own each other and the run frees them all at its end.
std::vector<CObject*>& madeNodes() {
  static std::vector<CObject*> nodes;
  return nodes;
}

// A serializable class the damaged data can name.
class CFuzzNode : public CObject {
  DECLARE_SERIAL(CFuzzNode)
 public:
  CFuzzNode() { madeNodes().push_back(this); }
  // The archive deletes a node that fails to load: it leaves the list then.
  ~CFuzzNode() override {
    std::vector<CObject*>& nodes = madeNodes();
    nodes.erase(std::remove(nodes.begin(), nodes.end(), this), nodes.end());
  }
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << text << next;
    } else {
      CObject* p = nullptr;
      ar >> text;
      p = ar.ReadObject(RUNTIME_CLASS(CFuzzNode));
      next = static_cast<CFuzzNode*>(p);
    }
  }
  CString text;
  CFuzzNode* next = nullptr;
};
IMPLEMENT_SERIAL(CFuzzNode, CObject, 1)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 100000) return 0;
  CMemFile file;
  file.Write(data + 1, static_cast<UINT>(size - 1));
  file.SeekToBegin();
  try {
    CArchive ar(&file, CArchive::load);
    switch (data[0] % 5) {
      case 0: {
        CObject* object = ar.ReadObject(nullptr);
        if (object && !object->IsKindOf(RUNTIME_CLASS(CFuzzNode))) delete object;
        break;
      }
      case 1: {
        CString text;
        ar >> text;
        break;
      }
      case 2: {
        CArray<DWORD, DWORD> numbers;
        numbers.Serialize(ar);
        break;
      }
      case 3: {
        CStringArray texts;
        texts.Serialize(ar);
        CMap<CString, LPCSTR, CString, LPCSTR> map;
        map.Serialize(ar);
        break;
      }
      default:
        ar.ReadObject(RUNTIME_CLASS(CFuzzNode));
        break;
    }
  } catch (CException* e) {
    e->Delete();
  }
  // Objects of other classes the data names are not collected; only nodes
  // are, which is enough for the reader's own faults to show.
  std::vector<CObject*> nodes;
  nodes.swap(madeNodes());
  for (CObject* node : nodes) {
    madeNodes().push_back(node);  // so that its destructor finds it
    delete node;
  }
  return 0;
}
