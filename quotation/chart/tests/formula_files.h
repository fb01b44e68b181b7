#pragma once
// Formula files as the formula manager writes its kind trees: the archive
// header, the tree's root, then one node per formula.
#include <string>
#include <utility>
#include <vector>

// The image of a kind tree file holding technical formulas (name, text);
// `packed`: inside the compressed formula blob.
std::string TechnicalTreeImage(const std::vector<std::pair<std::string, std::string>>& formulas, bool packed);
// The same for formulas of another kind (2 条件选股, 4 交易系统, 8 五彩Ｋ线)
// under that kind's root.
std::string KindTreeImage(const std::vector<std::pair<std::string, std::string>>& formulas, bool packed,
                          unsigned char kind, const char* root);
