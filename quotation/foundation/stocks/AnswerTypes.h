#pragma once
// The types of the quote protocol's requests and answers: the 16-bit word
// that opens every request head and every answer. An answer carries the type
// of the request it answers unless noted. The one list the market program,
// the formula library and the quote communication library name them by.
#include <stdint.h>

namespace answertype {

// Login and the server's notices.
constexpr uint16_t KeepConnection = 0x0000;     // an empty request that keeps the connection
constexpr uint16_t Initialise = 0x0101;         // all of the client's initial data
constexpr uint16_t LoginQuote = 0x0102;         // login to the quote server
constexpr uint16_t AccountNotice = 0x0103;      // the main server's information
constexpr uint16_t TextNotice = 0x0104;         // urgent notice (pushed)
constexpr uint16_t InstrumentUpdates = 0x0105;  // part of the initial data
constexpr uint16_t LoginHongKong = 0x0107;
constexpr uint16_t LoginFutures = 0x0108;
constexpr uint16_t LoginForex = 0x0109;
constexpr uint16_t LoginOuter = 0x010A;
constexpr uint16_t LoginInformation = 0x010B;
constexpr uint16_t ServerMoved = 0x010E;     // the server names another to use
constexpr uint16_t NotSavedAnswer = 0x010F;  // an answer the store never keeps
constexpr uint16_t LoginGold = 0x0110;
constexpr uint16_t PlainLogin = 0x0A00;  // login answer of a plain (unpacked) session

// Quotes of lists of instruments.
constexpr uint16_t RealTime = 0x0201;    // real-time records (the quote table)
constexpr uint16_t ListReport = 0x0202;  // real-time records of an analysis or list
constexpr uint16_t SortedPage = 0x0203;  // a sorted page of the ranking table
constexpr uint16_t OldCompositeRanking = 0x0204;
constexpr uint16_t CompositeRanking = 0x0205;  // the comprehensive-ranking board
constexpr uint16_t NoOlder = 0x0206;           // no older bars; starts the session's timer
constexpr uint16_t PriceLimits = 0x0207;
constexpr uint16_t NewStart = 0x020C;  // the bars start anew

// Trends of one instrument.
constexpr uint16_t Trend = 0x0301;         // today's minute trend
constexpr uint16_t OverlayTrend = 0x0302;  // overlaid and side-by-side trends
constexpr uint16_t BuySell = 0x0303;       // buying and selling strength
constexpr uint16_t DayTrend = 0x0304;      // the trend of an earlier day
constexpr uint16_t TickTrend = 0x0305;     // the tick chart
constexpr uint16_t EtfSeries = 0x0306;
constexpr uint16_t EtfDefault = 0x0308;
constexpr uint16_t RateDayTrend = 0x0309;  // an earlier day's trend of a rate

// History bars.
constexpr uint16_t History = 0x0400;          // bars, the first page
constexpr uint16_t FileRequest = 0x0401;      // a file (the after-hours data)
constexpr uint16_t HistoryAnalysis = 0x0402;  // bars of the analysis chart, and older pages
constexpr uint16_t Download = 0x0403;         // the after-hours data download
constexpr uint16_t HistoryWithStart = 0x0409;

// Files the server sends after a login.
constexpr uint16_t CommunicationSettings = 0x0405;  // the communication settings file (ini text)
constexpr uint16_t BlockFile = 0x0408;              // a block file
constexpr uint16_t FileTransfer = 0x0708;           // a formula or plug-in file, asked for by name
constexpr uint16_t SystemBlocks = 0x0806;           // the system block file
constexpr uint16_t ExRightsFile = 0x0813;           // the ex-rights file

// Information texts and files.
constexpr uint16_t InfoIndex = 0x0501;
constexpr uint16_t InfoIndexReversed = 0x0502;
constexpr uint16_t InfoText = 0x0503;
constexpr uint16_t InfoCustom = 0x0504;
constexpr uint16_t ServerFile = 0x0505;  // a whole file (configuration, blocks, tables)

// Details of one instrument.
constexpr uint16_t Ticks = 0x0601;
constexpr uint16_t StockBook = 0x0602;
constexpr uint16_t TicksOfLength = 0x0603;
constexpr uint16_t HistoryTicks = 0x0604;
constexpr uint16_t IndexDetail = 0x0605;  // the major index's minutes (short ticks)
constexpr uint16_t Values = 0x0606;       // the small right chart's values
constexpr uint16_t HongKongBook = 0x0607;
constexpr uint16_t FuturesBook = 0x0608;
constexpr uint16_t HongKongValues = 0x0609;
constexpr uint16_t FuturesValues = 0x060A;
constexpr uint16_t Holding = 0x060B;

// Trends of the major indexes.
constexpr uint16_t LeadIndex = 0x0702;
constexpr uint16_t IndexTrend = 0x0703;
constexpr uint16_t IndexAdl = 0x0704;
constexpr uint16_t IndexBullBear = 0x0705;
constexpr uint16_t IndexBuySell = 0x0706;

// Finance, brokers, big orders and the link's own packets.
constexpr uint16_t Finance = 0x0801;  // the newest finance data
constexpr uint16_t FinanceHistory = 0x0802;
constexpr uint16_t ExRights = 0x0803;
constexpr uint16_t BrokerQueue = 0x0805;
constexpr uint16_t BigOrders = 0x0901;
constexpr uint16_t KeepAlive = 0x0903;
constexpr uint16_t TimeStamp = 0x0904;  // the test packet
constexpr uint16_t Probe = 0x0905;      // keep-alive probe
constexpr uint16_t FormulaImport = 0x0910;

// Pushes: the server sends them unasked once subscribed.
constexpr uint16_t Push = 0x0A01;           // the common real-time push
constexpr uint16_t PushLean = 0x0A02;       // the lean push (index bars)
constexpr uint16_t PushRequested = 0x0A03;  // the requested push (alarms)
constexpr uint16_t PushNotSaved = 0x0A04;   // pushes the store never keeps
constexpr uint16_t PushBroker = 0x0A05;
constexpr uint16_t PushTicks = 0x0A06;  // tick and trend push
constexpr uint16_t PushCommentary = 0x0A08;
constexpr uint16_t PushNotSavedToo = 0x0A09;
constexpr uint16_t PushDeferred = 0x0A0A;
constexpr uint16_t PushNotice = 0x0AAA;  // notice of pushed records

// Finance reports, the change since the last.
constexpr uint16_t FinanceIncrement = 0x0B01;

// The left panel's information list and page.
constexpr uint16_t InformationList = 0x0C0A;  // request and answer; the answer only signals the frame
constexpr uint16_t InformationPage = 0x0D04;

// Wrappers of other packets.
constexpr uint16_t Packed = 0x8001;
constexpr uint16_t Container = 0x8FFE;

}  // namespace answertype
