// Cost per entry of the pieces every share page item is made of: the three escaping rules, the
// size text, and one whole file item as the page writes it. Names are a mix like a real share:
// plain ASCII, Japanese, and names full of characters that need escaping.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "page/page_text.h"

namespace {

constexpr std::array<std::string_view, 4> kNames = {
    "IMG_20240601_140512.jpg",
    "写真フォルダ/夏休みの思い出_042.jpg",
    "résumé & it's 100% \"final\" <v2>.pdf",
    "docs/reports/2024/quarterly-report_Q3.xlsx",
};

template <void (*Append)(std::string&, std::string_view)>
void BM_Append(benchmark::State& state) {
  const std::string_view name = kNames[static_cast<size_t>(state.range(0))];
  std::string out;
  for (auto _ : state) {
    out.clear();
    Append(out, name);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * name.size()));
  state.SetLabel(std::string(name));
}
BENCHMARK(BM_Append<quillbox::AppendTextEscaped>)->Name("TextEscaped")->DenseRange(0, 3);
BENCHMARK(BM_Append<quillbox::AppendPathEncoded>)->Name("PathEncoded")->DenseRange(0, 3);
BENCHMARK(BM_Append<quillbox::AppendArgumentEscaped>)->Name("ArgumentEscaped")->DenseRange(0, 3);

void BM_SizeText(benchmark::State& state) {
  const int64_t size = state.range(0);
  std::string out;
  for (auto _ : state) {
    out.clear();
    quillbox::AppendSizeText(out, size);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_SizeText)->Arg(517)->Arg(40000)->Arg(3500000)->Arg(5368709120);

// One file item with all its pieces, appended to a growing page as the generator does.
void BM_FileItem(benchmark::State& state) {
  const std::string_view name = kNames[static_cast<size_t>(state.range(0))];
  std::string page;
  for (auto _ : state) {
    if (page.size() > (1u << 16)) page.clear();  // stays in cache and keeps its capacity
    page += "<li><a href=\"javascript:downloadWithProgress('/download/";
    quillbox::AppendPathEncoded(page, name);
    page += "','";
    quillbox::AppendArgumentEscaped(page, name);
    page += "')\">";
    quillbox::AppendTextEscaped(page, name);
    page += "</a>（";
    quillbox::AppendSizeText(page, 40000);
    page += "）</li>";
  }
  benchmark::DoNotOptimize(page.data());
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(std::string(name));
}
BENCHMARK(BM_FileItem)->DenseRange(0, 3);

}  // namespace
