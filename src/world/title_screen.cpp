// Drawing the title board by the game's element table.
#include "world/title_screen.hpp"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quorvel::world {

namespace {

// How the game finds a tile's character: from its element's entry, or by
// the element's own drawing rule.
enum class Draw : std::uint8_t {
    plain,  // the element's character
    empty,
    text,  // the character is the tile's colour byte
    line,
    web,
    object,
    duplicator,
    bomb,
    star,
    clockwise,
    counter_clockwise,
    spinning_gun,
    transporter,
    pusher,
    dragon_pup,
};

struct Element {
    std::uint8_t character = ' ';
    Draw draw = Draw::plain;
    bool visible_in_dark = false;
    bool has_stat = false;  // ticks (a cycle of 0 or more), so a status element stands on it
};

constexpr int kZztElements = 54;
constexpr int kSuperZztElements = 80;
constexpr std::uint8_t kMonitor = 3;
constexpr std::uint8_t kBoardEdge = 1;
constexpr std::uint8_t kZztLine = 31;
constexpr std::uint8_t kZztTextFirst = 47;
constexpr std::uint8_t kSuperZztTextFirst = 73;
constexpr std::uint8_t kSuperZztWeb = 63;
constexpr int kTextColours = 7;  // blue to white; the last is white on black
constexpr std::uint8_t kEmptyColour = 0x0F;
constexpr std::uint8_t kDarkCharacter = 176;
constexpr std::uint8_t kDarkColour = 0x07;
constexpr std::uint8_t kUnknownCharacter = '?';
constexpr int kTorchReach = 50;  // dx^2 + 2 dy^2 below this is lit

// The monitor takes the player's place on the title screen in the colour
// of its element entry.
constexpr std::uint8_t kZztMonitorColour = 0x07;
constexpr std::uint8_t kSuperZztMonitorColour = 0x1F;

// Neighbours in the order of the joining characters' index bits: north,
// south, west, east.
constexpr std::array<int, 4> kNeighbourX = {0, 0, -1, 1};
constexpr std::array<int, 4> kNeighbourY = {-1, 1, 0, 0};
constexpr std::array<std::uint8_t, 16> kLineCharacters = {249, 208, 210, 186, 181, 188, 187, 185,
                                                          198, 200, 201, 204, 205, 202, 203, 206};
constexpr std::array<std::uint8_t, 16> kWebCharacters = {250, 179, 179, 179, 196, 217, 191, 180,
                                                         196, 192, 218, 195, 196, 193, 194, 197};
constexpr std::string_view kTransporterNorthSouth = "^~^-v_v-";
constexpr std::array<std::uint8_t, 8> kTransporterEastWest = {'(', '<', '(', 179,
                                                              ')', '>', ')', 179};

struct Entry {
    int id;
    Element element;
};

template <int Count, std::size_t N>
constexpr std::array<Element, Count> element_table(const std::array<Entry, N>& entries) {
    std::array<Element, Count> table{};
    for (const Entry& entry : entries) {
        table[static_cast<std::size_t>(entry.id)] = entry.element;
    }
    return table;
}

// The element tables of the two games, as far as drawing goes. Elements an
// entry leaves out are blanks, as the game's defaults are.
constexpr std::array<Entry, 51> kZztEntries = {{
    {0, {' ', Draw::empty}},
    {3, {' ', Draw::plain, false, true}},
    {4, {2, Draw::plain, true, true}},
    {5, {132}},
    {6, {157, Draw::plain, true}},
    {7, {4}},
    {8, {12}},
    {9, {10}},
    {10, {232, Draw::plain, false, true}},
    {11, {240, Draw::plain, true, true}},
    {12, {250, Draw::duplicator, false, true}},
    {13, {11, Draw::bomb, false, true}},
    {14, {127}},
    {15, {'S', Draw::star, false, true}},
    {16, {'/', Draw::clockwise, false, true}},
    {17, {'\\', Draw::counter_clockwise, false, true}},
    {18, {248, Draw::plain, false, true}},
    {19, {176}},
    {20, {176}},
    {21, {219}},
    {22, {178}},
    {23, {177}},
    {24, {254}},
    {25, {18}},
    {26, {29}},
    {27, {178}},
    {28, {' '}},
    {29, {206, Draw::plain, false, true}},
    {30, {197, Draw::transporter, false, true}},
    {31, {206, Draw::line}},
    {32, {'*'}},
    {33, {205}},
    {34, {153, Draw::plain, false, true}},
    {35, {5, Draw::plain, false, true}},
    {36, {2, Draw::object, false, true}},
    {37, {'*', Draw::plain, false, true}},
    {38, {'^', Draw::plain, false, true}},
    {39, {24, Draw::spinning_gun, false, true}},
    {40, {16, Draw::pusher, false, true}},
    {41, {234, Draw::plain, false, true}},
    {42, {227, Draw::plain, false, true}},
    {43, {186}},
    {44, {233, Draw::plain, false, true}},
    {45, {'O', Draw::plain, false, true}},
    {47, {' ', Draw::text}},
    {48, {' ', Draw::text}},
    {49, {' ', Draw::text}},
    {50, {' ', Draw::text}},
    {51, {' ', Draw::text}},
    {52, {' ', Draw::text}},
    {53, {' ', Draw::text}},
}};

constexpr std::array<Entry, 60> kSuperZztEntries = {{
    {0, {' ', Draw::empty}},
    {3, {2, Draw::plain, false, true}},
    {4, {2, Draw::plain, false, true}},
    {5, {132}},
    {7, {4}},
    {8, {12}},
    {9, {10}},
    {10, {232, Draw::plain, false, true}},
    {11, {240, Draw::plain, false, true}},
    {12, {250, Draw::duplicator, false, true}},
    {13, {11, Draw::bomb, false, true}},
    {14, {127}},
    {16, {'/', Draw::clockwise, false, true}},
    {17, {'\\', Draw::counter_clockwise, false, true}},
    {19, {'o'}},
    {20, {176}},
    {21, {219}},
    {22, {178}},
    {23, {177}},
    {24, {254}},
    {25, {18}},
    {26, {29}},
    {27, {178}},
    {28, {' '}},
    {29, {206, Draw::plain, false, true}},
    {30, {197, Draw::transporter, false, true}},
    {31, {206, Draw::line}},
    {32, {'*'}},
    {34, {235, Draw::plain, false, true}},
    {35, {5, Draw::plain, false, true}},
    {36, {2, Draw::object, false, true}},
    {37, {'*', Draw::plain, false, true}},
    {39, {24, Draw::spinning_gun, false, true}},
    {40, {16, Draw::pusher, false, true}},
    {41, {234, Draw::plain, false, true}},
    {42, {227, Draw::plain, false, true}},
    {44, {233, Draw::plain, false, true}},
    {45, {'O', Draw::plain, false, true}},
    {47, {176}},
    {48, {30}},
    {49, {31}},
    {50, {17}},
    {51, {16}},
    {59, {148, Draw::plain, false, true}},
    {60, {237, Draw::dragon_pup, false, true}},
    {61, {229, Draw::plain, false, true}},
    {62, {15, Draw::plain, false, true}},
    {63, {197, Draw::web}},
    {64, {'Z', Draw::plain, false, true}},
    {69, {248, Draw::plain, false, true}},
    {70, {205}},
    {71, {186}},
    {72, {'S', Draw::star, false, true}},
    {73, {' ', Draw::text}},
    {74, {' ', Draw::text}},
    {75, {' ', Draw::text}},
    {76, {' ', Draw::text}},
    {77, {' ', Draw::text}},
    {78, {' ', Draw::text}},
    {79, {' ', Draw::text}},
}};

constexpr auto kZztTable = element_table<kZztElements>(kZztEntries);
constexpr auto kSuperZztTable = element_table<kSuperZztElements>(kSuperZztEntries);

// The colour of a text element's tiles: white on the element's colour
// (blue, green, cyan, red, purple, brown), the last of the seven white on
// black.
constexpr std::uint8_t text_colour(int element, int first) {
    const int shade = element - first;
    if (shade == kTextColours - 1) {
        return kEmptyColour;
    }
    return static_cast<std::uint8_t>((shade + 1) * 16 + 0x0F);
}

// What drawing a tile of each of the 256 element bytes takes, without the
// darkness: its element's character in the tile's colour, a character and
// colour of its own (the empty element, an element the game does not
// know), the tile's colour byte as the character (text), or a rule that
// looks at the tile's neighbours or its status element.
struct Quick {
    enum class How : std::uint8_t { own_character, fixed, text, by_rule };
    How how = How::by_rule;
    std::uint8_t character = 0;
    std::uint8_t colour = 0;
};

template <std::size_t Count>
constexpr std::array<Quick, 256> quick_table(const std::array<Element, Count>& table,
                                             int text_first) {
    std::array<Quick, 256> quick{};
    for (std::size_t element = 0; element < quick.size(); ++element) {
        if (element >= Count) {
            quick[element] = {Quick::How::fixed, kUnknownCharacter, kEmptyColour};
            continue;
        }
        const Element& entry = table[element];
        switch (entry.draw) {
            case Draw::plain:
                quick[element] = {Quick::How::own_character, entry.character, 0};
                break;
            case Draw::empty:
                quick[element] = {Quick::How::fixed, ' ', kEmptyColour};
                break;
            case Draw::text:
                quick[element] = {Quick::How::text, 0,
                                  text_colour(static_cast<int>(element), text_first)};
                break;
            default:
                break;
        }
    }
    return quick;
}

constexpr auto kZztQuick = quick_table(kZztTable, kZztTextFirst);
constexpr auto kSuperZztQuick = quick_table(kSuperZztTable, kSuperZztTextFirst);

int signum(int value) {
    if (value == 0) {
        return 0;
    }
    return value > 0 ? 1 : -1;
}

class Painter {
  public:
    explicit Painter(const TitleBoard& board) : board_(board) {
        super_ = board.kind == Kind::super_zzt;
        quick_ = super_ ? &kSuperZztQuick : &kZztQuick;
        if (!board.stats.empty() && board.stats[0].x != 0) {
            player_ = index(board.stats[0].x, board.stats[0].y);
        }
    }

    // The cell of the tile at (x, y) on the board.
    console::Cell cell(int x, int y) const {
        console::Cell drawn;
        paint_row(x, y, std::span<console::Cell>(&drawn, 1));
        return drawn;
    }

    // The cells of the tiles from (x, y) rightwards into `cells`, most of
    // them settled by one look in the quick table. What the loop reads is
    // held in locals first: a store of a cell's byte may alias anything, so
    // the compiler would otherwise fetch the board again for every tile.
    void paint_row(int x, int y, std::span<console::Cell> cells) const {
        const std::size_t first = index(x, y);
        const Tile* const tiles = board_.tiles.data() + first;
        const std::array<Quick, 256>& quick_table = *quick_;
        const bool dark = board_.dark;
        const std::size_t player = player_;
        const Tile monitor = monitor_tile();
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const Tile tile = first + i == player ? monitor : tiles[i];
            if (!dark) {
                const Quick quick = quick_table[tile.element];
                if (quick.how == Quick::How::own_character) {
                    cells[i] = {quick.character, tile.colour};
                    continue;
                }
                if (quick.how == Quick::How::fixed) {
                    cells[i] = {quick.character, quick.colour};
                    continue;
                }
                if (quick.how == Quick::How::text) {
                    cells[i] = {tile.colour, quick.colour};
                    continue;
                }
            }
            cells[i] = by_rule(x + static_cast<int>(i), y);
        }
    }

  private:
    console::Cell by_rule(int x, int y) const {
        const Tile& tile = tile_at(x, y);
        if (!known(tile.element)) {
            return {kUnknownCharacter, kEmptyColour};
        }
        const Element& element = entry(tile.element);
        if (board_.dark && !element.visible_in_dark && !lit(x, y)) {
            return {kDarkCharacter, kDarkColour};
        }
        switch (element.draw) {
            case Draw::empty:
                return {' ', kEmptyColour};
            case Draw::text:
                return {tile.colour,
                        text_colour(tile.element, super_ ? kSuperZztTextFirst : kZztTextFirst)};
            case Draw::star: {
                // The game's drawing steps the colour on by one first.
                const int colour = tile.colour + 1;
                return {179, static_cast<std::uint8_t>(colour > 15 ? 9 : colour)};
            }
            default:
                return {drawn_character(element, x, y), tile.colour};
        }
    }

    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(board_.width) +
               static_cast<std::size_t>(x - 1);
    }
    bool on_board(int x, int y) const {
        return x >= 1 && x <= board_.width && y >= 1 && y <= board_.height;
    }
    // The tile as the title screen shows it: the monitor at the player's
    // place, in the colour of its element entry.
    Tile monitor_tile() const {
        return {kMonitor, super_ ? kSuperZztMonitorColour : kZztMonitorColour};
    }
    Tile tile_on_board(std::size_t at) const {
        return at == player_ ? monitor_tile() : board_.tiles[at];
    }
    Tile tile_at(int x, int y) const {
        return on_board(x, y) ? tile_on_board(index(x, y)) : Tile{kBoardEdge, 0};
    }
    bool known(std::uint8_t element) const {
        return element < (super_ ? kSuperZztElements : kZztElements);
    }
    const Element& entry(std::uint8_t element) const {
        return super_ ? kSuperZztTable[element] : kZztTable[element];
    }
    bool lit(int x, int y) const {
        if (board_.torch_ticks <= 0 || board_.stats.empty()) {
            return false;
        }
        const int dx = board_.stats[0].x - x;
        const int dy = board_.stats[0].y - y;
        return dx * dx + dy * dy * 2 < kTorchReach;
    }

    // The first status element standing at (x, y), as the game looks it up;
    // one of all zeros where there is none.
    Stat stat_at(int x, int y) const {
        if (!on_board(x, y)) {
            return {};
        }
        if (stat_index_.empty()) {
            index_stats();
        }
        const std::int16_t found = stat_index_[index(x, y)];
        return found == kNoStat ? Stat{} : board_.stats[static_cast<std::size_t>(found)];
    }

    // The joining characters of lines (and Super ZZT's webs): a neighbour of
    // the same element or the board's edge joins. Super ZZT looks under a
    // neighbour that has a status element.
    std::uint8_t joined(int x, int y, std::uint8_t element,
                        const std::array<std::uint8_t, 16>& characters) const {
        std::size_t bits = 0;
        for (std::size_t i = 0; i < kNeighbourX.size(); ++i) {
            const int nx = x + kNeighbourX[i];
            const int ny = y + kNeighbourY[i];
            std::uint8_t neighbour = tile_at(nx, ny).element;
            if (super_ && known(neighbour) && entry(neighbour).has_stat) {
                neighbour = stat_at(nx, ny).under.element;
            }
            if (neighbour == element || neighbour == kBoardEdge) {
                bits |= 1U << i;
            }
        }
        return characters[bits];
    }

    std::uint8_t drawn_character(const Element& element, int x, int y) const {
        switch (element.draw) {
            case Draw::line:
                return joined(x, y, kZztLine, kLineCharacters);
            case Draw::web:
                return joined(x, y, kSuperZztWeb, kWebCharacters);
            case Draw::object:
                return stat_at(x, y).p1;
            case Draw::duplicator: {
                static constexpr std::array<std::uint8_t, 6> kPhases = {250, 250, 249,
                                                                        248, 'o', 'O'};
                const std::uint8_t p1 = stat_at(x, y).p1;
                return p1 < kPhases.size() ? kPhases[p1] : kPhases[0];
            }
            case Draw::bomb: {
                const std::uint8_t p1 = stat_at(x, y).p1;
                return p1 <= 1 ? 11 : static_cast<std::uint8_t>('0' + p1);
            }
            case Draw::clockwise:
                return 179;
            case Draw::counter_clockwise:
                return '\\';
            case Draw::spinning_gun:
                return 24;
            case Draw::dragon_pup:
                return 148;
            case Draw::transporter: {
                const Stat stat = stat_at(x, y);
                if (stat.step_x == 0) {
                    return static_cast<std::uint8_t>(
                        kTransporterNorthSouth[static_cast<std::size_t>(signum(stat.step_y) + 1) *
                                               2]);
                }
                return kTransporterEastWest[static_cast<std::size_t>(signum(stat.step_x) + 1) * 2];
            }
            case Draw::pusher: {
                const Stat stat = stat_at(x, y);
                if (stat.step_x == 1) {
                    return 16;
                }
                if (stat.step_x == -1) {
                    return 17;
                }
                return stat.step_y == -1 ? 30 : 31;
            }
            default:
                return element.character;
        }
    }

    // Where each status element stands, the first of several on one tile
    // winning as the game's look-up finds it: one pass, so that a board full
    // of objects costs no more than their count. Made at the first look, as
    // a board of walls and text never needs it.
    void index_stats() const {
        stat_index_.assign(board_.tiles.size(), kNoStat);
        for (std::size_t i = board_.stats.size(); i-- > 0;) {
            const Stat& stat = board_.stats[i];
            if (on_board(stat.x, stat.y)) {
                stat_index_[index(stat.x, stat.y)] = static_cast<std::int16_t>(i);
            }
        }
    }

    static constexpr std::size_t kNoPlayer = static_cast<std::size_t>(-1);
    static constexpr std::int16_t kNoStat = -1;
    const TitleBoard& board_;
    bool super_ = false;
    const std::array<Quick, 256>* quick_ = nullptr;
    std::size_t player_ = kNoPlayer;  // the index of the player's tile
    // For each tile, its status element or kNoStat; empty until first used.
    mutable std::vector<std::int16_t> stat_index_;
};

// Block and line-drawing characters, drawn twice across a Super ZZT tile's
// two cells so that walls and lines stay joined.
bool is_block(std::uint8_t character) {
    constexpr std::uint8_t kFirstBlock = 176;
    constexpr std::uint8_t kLastBlock = 223;
    return character >= kFirstBlock && character <= kLastBlock;
}

constexpr int kSuperZztViewWidth = kSuperZztLayout.view_width;
constexpr int kSuperZztViewHeight = kSuperZztLayout.view_height;
constexpr int kCellsPerTile = 2;

}  // namespace

Picture draw_title_screen(const TitleBoard& board) {
    Picture picture;
    draw_title_screen(board, picture, kPictureWidth, kPictureHeight);
    return picture;
}

void draw_title_screen(const TitleBoard& board, std::span<console::Cell> cells, std::size_t stride,
                       int rows) {
    rows = std::clamp(rows, 0, kPictureHeight);
    const auto row_of = [&](int row) {
        return cells.subspan(static_cast<std::size_t>(row) * stride, kPictureWidth);
    };
    const Painter painter(board);
    if (board.kind == Kind::zzt) {
        // The board covers the picture: each of its cells is written once.
        static_assert(kZztLayout.board_width == kPictureWidth &&
                      kZztLayout.board_height == kPictureHeight);
        for (int y = 1; y <= rows; ++y) {
            painter.paint_row(1, y, row_of(y - 1));
        }
        return;
    }
    for (int row = 0; row < rows; ++row) {
        const auto cells = row_of(row);
        std::fill(cells.begin(), cells.end(), console::Cell{' ', 0x00});
    }
    // The game's camera: the player in the middle, kept inside the board.
    const int player_x = board.stats.empty() ? 0 : board.stats[0].x;
    const int player_y = board.stats.empty() ? 0 : board.stats[0].y;
    const int left =
        std::clamp(player_x - kSuperZztViewWidth / 2, 1, board.width - kSuperZztViewWidth + 1);
    const int top =
        std::clamp(player_y - kSuperZztViewHeight / 2, 1, board.height - kSuperZztViewHeight + 1);
    const int first_column = (kPictureWidth - kSuperZztViewWidth * kCellsPerTile) / 2;
    const int first_row = (kPictureHeight - kSuperZztViewHeight) / 2;
    for (int dy = 0; dy < std::min(kSuperZztViewHeight, rows - first_row); ++dy) {
        const std::span<console::Cell> row = row_of(first_row + dy);
        for (int dx = 0; dx < kSuperZztViewWidth; ++dx) {
            const console::Cell cell = painter.cell(left + dx, top + dy);
            const int at = first_column + dx * kCellsPerTile;
            const auto column = static_cast<std::size_t>(at);
            row[column] = cell;
            row[column + 1] = is_block(cell.byte) ? cell : console::Cell{' ', cell.attribute};
        }
    }
}

}  // namespace quorvel::world
