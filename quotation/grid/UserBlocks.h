#pragma once
// The codes of the user's own block (the chart settings' self block name,
// "自选板块" when it has none): the fixed columns paint them in the heading
// colour. Rebuilt at the start of the first page and whenever the user's
// blocks change; made at the first question once the markets list their
// instruments when nothing made it before.
void RebuildUserBlockMap();
// True when the code (its first six characters as stored) is in the set.
bool IsInUserBlockMap(const char* code);
