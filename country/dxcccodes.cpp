/*
 * Answers what name, flag and deleted mark belong to a DXCC code, and which code belongs to a
 * country name. Code look-ups index a constant table directly, with one shared empty row standing
 * in for codes outside it. Name look-ups go through a hash built from the same table on first use,
 * with a few country-file spellings added. The flag path of a name chains both directions: name to
 * code, code to file name, file name behind the resource folder. Nothing changes once the hash is
 * built, so no lock is taken here.
 */
#include "country/dxcccodes.h"

#include <QHash>

namespace {

// One row per code, in code order. The flag is that of the country that
// governs the entity; deleted entities and a few listed codes have none.
const DxccCodeRow kDxccCodes[kDxccCodeCount] = {
    {"None (The Contacted Station Is Known To Not Be Within A Dxcc Entity)", "", ""}, // 0
    {"Canada", "flag_canada.png", "N"}, // 1
    {"Abu Ail Is", "", "Y"}, // 2
    {"Afghanistan", "flag_afghanistan.png", "N"}, // 3
    {"Agalega & St. Brandon", "flag_mauritius.png", "N"}, // 4
    {"Aland Islands", "flag_finland.png", "N"}, // 5
    {"Alaska", "flag_usa.png", "N"}, // 6
    {"Albania", "flag_albania.png", "N"}, // 7
    {"Aldabra", "", "Y"}, // 8
    {"American Samoa", "flag_usa.png", "N"}, // 9
    {"Amsterdam & St. Paul Is.", "flag_france.png", "N"}, // 10
    {"Andaman & Nicobar Is.", "flag_india.png", "N"}, // 11
    {"Anguilla", "flag_united_kingdom.png", "N"}, // 12
    {"Antarctica", "", "N"}, // 13
    {"Armenia", "flag_armenia.png", "N"}, // 14
    {"Asiatic Russia", "flag_russia.png", "N"}, // 15
    {"N.Z. Subantarctic Is.", "flag_new_zealand.png", "N"}, // 16
    {"Aves Island", "flag_india.png", "N"}, // 17
    {"Azerbaijan", "flag_azerbaijan.png", "N"}, // 18
    {"Bajo Nuevo", "", "Y"}, // 19
    {"Baker & Howland Islands", "flag_usa.png", "N"}, // 20
    {"Balearic Islands", "flag_spain.png", "N"}, // 21
    {"Palau", "flag_palau.png", "N"}, // 22
    {"Blenheim Reef", "", "N"}, // 23
    {"Bouvet", "flag_norway.png", "N"}, // 24
    {"British N. Borneo", "", "Y"}, // 25
    {"British Somali", "", "Y"}, // 26
    {"Belarus", "flag_belarus.png", "N"}, // 27
    {"Canal Zone", "", "Y"}, // 28
    {"Canary Islands", "flag_spain.png", "N"}, // 29
    {"Celebe/Molucca Is", "", "Y"}, // 30
    {"Central Kiribati", "flag_kiribati.png", "N"}, // 31
    {"Ceuta & Melilla", "flag_spain.png", "N"}, // 32
    {"Chagos Islands", "flag_united_kingdom.png", "N"}, // 33
    {"Chatham Islands", "flag_new_zealand.png", "N"}, // 34
    {"Christmas Island", "flag_australia.png", "N"}, // 35
    {"Clipperton Island", "flag_france.png", "N"}, // 36
    {"Cocos Island", "", "N"}, // 37
    {"Cocos (Keeling) Islands", "flag_australia.png", "N"}, // 38
    {"Comoros", "", "Y"}, // 39
    {"Crete", "flag_greece.png", "N"}, // 40
    {"Crozet Island", "flag_france.png", "N"}, // 41
    {"Damao, Dui", "", "Y"}, // 42
    {"Desecheo Island", "flag_usa.png", "N"}, // 43
    {"Desroches", "", "Y"}, // 44
    {"Dodecanese", "flag_greece.png", "N"}, // 45
    {"East Malaysia", "flag_malaysia.png", "N"}, // 46
    {"Easter Island", "flag_chile.png", "N"}, // 47
    {"Eastern Kiribati", "flag_kiribati.png", "N"}, // 48
    {"Equatorial Guinea", "flag_equatorial_guinea.png", "N"}, // 49
    {"Mexico", "flag_mexico.png", "N"}, // 50
    {"Eritrea", "flag_eritrea.png", "N"}, // 51
    {"Estonia", "flag_estonia.png", "N"}, // 52
    {"Ethiopia", "flag_ethiopia.png", "N"}, // 53
    {"European Russia", "flag_russia.png", "N"}, // 54
    {"Farquhar", "", "Y"}, // 55
    {"Fernando de Noronha", "flag_brazil.png", "N"}, // 56
    {"French Eq. Africa", "", "Y"}, // 57
    {"French Indo-China", "", "Y"}, // 58
    {"French West Africa", "", "Y"}, // 59
    {"Bahamas", "flag_bahamas.png", "N"}, // 60
    {"Franz Josef Land", "flag_russia.png", "N"}, // 61
    {"Barbados", "flag_barbados.png", "N"}, // 62
    {"French Guiana", "flag_france.png", "N"}, // 63
    {"Bermuda", "flag_united_kingdom.png", "N"}, // 64
    {"British Virgin Islands", "flag_united_kingdom.png", "N"}, // 65
    {"Belize", "flag_belize.png", "N"}, // 66
    {"French India", "", "Y"}, // 67
    {"Saudi/Kuwait N.Z.", "", "Y"}, // 68
    {"Cayman Islands", "flag_united_kingdom.png", "N"}, // 69
    {"Cuba", "flag_cuba.png", "N"}, // 70
    {"Galapagos Islands", "flag_ecuador.png", "N"}, // 71
    {"Dominican Republic", "flag_dominican_republic.png", "N"}, // 72
    {"", "", "Y"}, // 73
    {"El Salvador", "flag_el_salvador.png", "N"}, // 74
    {"Georgia", "flag_georgia.png", "N"}, // 75
    {"Guatemala", "flag_guatemala.png", "N"}, // 76
    {"Grenada", "flag_grenada.png", "N"}, // 77
    {"Haiti", "flag_haiti.png", "N"}, // 78
    {"Guadeloupe", "flag_france.png", "N"}, // 79
    {"Honduras", "flag_honduras.png", "N"}, // 80
    {"Germany", "", "Y"}, // 81
    {"Jamaica", "flag_jamaica.png", "N"}, // 82
    {"", "", "Y"}, // 83
    {"Martinique", "flag_france.png", "N"}, // 84
    {"Bonaire,Curacao", "", "Y"}, // 85
    {"Nicaragua", "flag_nicaragua.png", "N"}, // 86
    {"", "", "Y"}, // 87
    {"Panama", "flag_panama.png", "N"}, // 88
    {"Turks & Caicos Islands", "flag_united_kingdom.png", "N"}, // 89
    {"Trinidad & Tobago", "flag_trinidad_and_tobago.png", "N"}, // 90
    {"Aruba", "flag_netherlands.png", "N"}, // 91
    {"", "", "Y"}, // 92
    {"Geyser Reef", "", "Y"}, // 93
    {"Antigua & Barbuda", "flag_antigua_and_barbuda.png", "N"}, // 94
    {"Dominica", "flag_dominica.png", "N"}, // 95
    {"Montserrat", "flag_united_kingdom.png", "N"}, // 96
    {"St. Lucia", "flag_saint_lucia.png", "N"}, // 97
    {"St. Vincent", "flag_saint_vincent_and_the_grenadines.png", "N"}, // 98
    {"Glorioso Islands", "flag_france.png", "N"}, // 99
    {"Argentina", "flag_argentina.png", "N"}, // 100
    {"Goa", "", "Y"}, // 101
    {"Gold Coast, Togoland", "", "Y"}, // 102
    {"Guam", "flag_usa.png", "N"}, // 103
    {"Bolivia", "flag_bolivia.png", "N"}, // 104
    {"Guantanamo Bay", "flag_usa.png", "N"}, // 105
    {"Guernsey", "flag_united_kingdom.png", "N"}, // 106
    {"Guinea", "flag_guinea.png", "N"}, // 107
    {"Brazil", "flag_brazil.png", "N"}, // 108
    {"Guinea-Bissau", "flag_guinea_bissau.png", "N"}, // 109
    {"Hawaii", "flag_usa.png", "N"}, // 110
    {"Heard Island", "flag_australia.png", "N"}, // 111
    {"Chile", "flag_chile.png", "N"}, // 112
    {"Ifni", "", "Y"}, // 113
    {"Isle of Man", "flag_united_kingdom.png", "N"}, // 114
    {"Italian Somali", "", "Y"}, // 115
    {"Colombia", "flag_colombia.png", "N"}, // 116
    {"ITU HQ", "flag_switzerland.png", "N"}, // 117
    {"Jan Mayen", "flag_norway.png", "N"}, // 118
    {"Java", "", "Y"}, // 119
    {"Ecuador", "flag_ecuador.png", "N"}, // 120
    {"", "", "Y"}, // 121
    {"Jersey", "flag_united_kingdom.png", "N"}, // 122
    {"Johnston Island", "flag_usa.png", "N"}, // 123
    {"Juan de Nova, Europa", "flag_france.png", "N"}, // 124
    {"Juan Fernandez Islands", "flag_chile.png", "N"}, // 125
    {"Kaliningrad", "flag_russia.png", "N"}, // 126
    {"Kamaran Is", "", "Y"}, // 127
    {"Karelo-Finn Rep", "", "Y"}, // 128
    {"Guyana", "flag_guyana.png", "N"}, // 129
    {"Kazakhstan", "flag_kazakhstan.png", "N"}, // 130
    {"Kerguelen Islands", "flag_france.png", "N"}, // 131
    {"Paraguay", "flag_paraguay.png", "N"}, // 132
    {"Kermadec Islands", "flag_new_zealand.png", "N"}, // 133
    {"Kingman Reef", "flag_usa.png", "N"}, // 134
    {"Kyrgyzstan", "flag_kyrgyzstan.png", "N"}, // 135
    {"Peru", "flag_peru.png", "N"}, // 136
    {"Republic of Korea", "flag_south_korea.png", "N"}, // 137
    {"Kure Island", "flag_usa.png", "N"}, // 138
    {"Kuria Muria Is", "", "Y"}, // 139
    {"Suriname", "flag_suriname.png", "N"}, // 140
    {"Falkland Islands", "flag_united_kingdom.png", "N"}, // 141
    {"Lakshadweep Islands", "flag_india.png", "N"}, // 142
    {"Laos", "flag_laos.png", "N"}, // 143
    {"Uruguay", "flag_uruguay.png", "N"}, // 144
    {"Latvia", "flag_latvia.png", "N"}, // 145
    {"Lithuania", "flag_lithuania.png", "N"}, // 146
    {"Lord Howe Island", "flag_australia.png", "N"}, // 147
    {"Venezuela", "flag_venezuela.png", "N"}, // 148
    {"Azores", "flag_portugal.png", "N"}, // 149
    {"Australia", "flag_australia.png", "N"}, // 150
    {"Malyj Vysotskiis", "", "Y"}, // 151
    {"Macao", "flag_china.png", "N"}, // 152
    {"Macquarie Island", "flag_australia.png", "N"}, // 153
    {"Yemen Arab Rep", "", "Y"}, // 154
    {"Malaya", "", "Y"}, // 155
    {"", "", "Y"}, // 156
    {"Nauru", "flag_nauru.png", "N"}, // 157
    {"Vanuatu", "flag_vanuatu.png", "N"}, // 158
    {"Maldives", "flag_maldives.png", "N"}, // 159
    {"Tonga", "flag_tonga.png", "N"}, // 160
    {"Malpelo Island", "flag_colombia.png", "N"}, // 161
    {"New Caledonia", "flag_france.png", "N"}, // 162
    {"Papua New Guinea", "flag_papua_new_guinea.png", "N"}, // 163
    {"Manchuria", "", "Y"}, // 164
    {"Mauritius", "flag_mauritius.png", "N"}, // 165
    {"Mariana Islands", "flag_usa.png", "N"}, // 166
    {"Market Reef", "flag_finland.png", "N"}, // 167
    {"Marshall Islands", "flag_marshall_islands.png", "N"}, // 168
    {"Mayotte", "flag_france.png", "N"}, // 169
    {"New Zealand", "flag_new_zealand.png", "N"}, // 170
    {"Mellish Reef", "flag_australia.png", "N"}, // 171
    {"Pitcairn Island", "flag_united_kingdom.png", "N"}, // 172
    {"Micronesia", "flag_micronesia.png", "N"}, // 173
    {"Midway Island", "flag_usa.png", "N"}, // 174
    {"French Polynesia", "flag_france.png", "N"}, // 175
    {"Fiji", "flag_fiji.png", "N"}, // 176
    {"Minami Torishima", "flag_japan.png", "N"}, // 177
    {"Minerva Reef", "", "Y"}, // 178
    {"Moldova", "flag_moldova.png", "N"}, // 179
    {"Mount Athos", "flag_greece.png", "N"}, // 180
    {"Mozambique", "flag_mozambique.png", "N"}, // 181
    {"Navassa Island", "flag_usa.png", "N"}, // 182
    {"Netherlands Borneo", "", "Y"}, // 183
    {"Netherlands N Guinea", "", "Y"}, // 184
    {"Solomon Islands", "flag_solomon_islands.png", "N"}, // 185
    {"Newfoundland, Labrador", "", "Y"}, // 186
    {"Niger", "flag_niger.png", "N"}, // 187
    {"Niue", "flag_new_zealand.png", "N"}, // 188
    {"Norfolk Island", "flag_australia.png", "N"}, // 189
    {"Samoa", "flag_samoa.png", "N"}, // 190
    {"North Cook Islands", "flag_cook_islands.png", "N"}, // 191
    {"Ogasawara", "flag_japan.png", "N"}, // 192
    {"Okinawa", "", "Y"}, // 193
    {"Okino Tori-Shima", "", "Y"}, // 194
    {"Annobon Island", "flag_equatorial_guinea.png", "N"}, // 195
    {"Palestine", "", "Y"}, // 196
    {"Palmyra & Jarvis Islands", "flag_usa.png", "N"}, // 197
    {"Papua Terr", "", "Y"}, // 198
    {"Peter 1 Island", "flag_norway.png", "N"}, // 199
    {"Portuguese Timor", "", "Y"}, // 200
    {"Pr. Edward & Marion Is.", "flag_south_africa.png", "N"}, // 201
    {"Puerto Rico", "flag_usa.png", "N"}, // 202
    {"Andorra", "flag_andorra.png", "N"}, // 203
    {"Revillagigedo", "flag_mexico.png", "N"}, // 204
    {"Ascension Island", "flag_united_kingdom.png", "N"}, // 205
    {"Austria", "flag_austria.png", "N"}, // 206
    {"Rodriguez Island", "flag_mauritius.png", "N"}, // 207
    {"Ruanda-Urundi", "", "Y"}, // 208
    {"Belgium", "flag_belgium.png", "N"}, // 209
    {"Saar", "", "Y"}, // 210
    {"Sable Island", "flag_canada.png", "N"}, // 211
    {"Bulgaria", "flag_bulgaria.png", "N"}, // 212
    {"St. Martin", "flag_france.png", "N"}, // 213
    {"Corsica", "flag_france.png", "N"}, // 214
    {"Cyprus", "flag_cyprus.png", "N"}, // 215
    {"San Andres & Providencia", "flag_colombia.png", "N"}, // 216
    {"San Felix & San Ambrosio", "flag_chile.png", "N"}, // 217
    {"Czechoslovakia", "", "Y"}, // 218
    {"Sao Tome & Principe", "flag_sao_tome_and_principe.png", "N"}, // 219
    {"Sarawak", "", "Y"}, // 220
    {"Denmark", "flag_denmark.png", "N"}, // 221
    {"Faroe Islands", "flag_faroe_islands.png", "N"}, // 222
    {"England", "flag_england.png", "N"}, // 223
    {"Finland", "flag_finland.png", "N"}, // 224
    {"Sardinia", "flag_italy.png", "N"}, // 225
    {"Saudi/Iraq N.Z.", "", "Y"}, // 226
    {"France", "flag_france.png", "N"}, // 227
    {"Serrana Bank & Roncador Cay", "", "Y"}, // 228
    {"German Dem. Rep.", "", "Y"}, // 229
    {"Fed. Rep. of Germany", "flag_germany.png", "N"}, // 230
    {"Sikkim", "", "Y"}, // 231
    {"Somalia", "flag_somalia.png", "N"}, // 232
    {"Gibraltar", "flag_united_kingdom.png", "N"}, // 233
    {"South Cook Islands", "flag_cook_islands.png", "N"}, // 234
    {"South Georgia Island", "flag_united_kingdom.png", "N"}, // 235
    {"Greece", "flag_greece.png", "N"}, // 236
    {"Greenland", "flag_greenland.png", "N"}, // 237
    {"South Orkney Islands", "", "N"}, // 238
    {"Hungary", "flag_hungary.png", "N"}, // 239
    {"South Sandwich Islands", "flag_united_kingdom.png", "N"}, // 240
    {"South Shetland Islands", "flag_antarctica.png", "N"}, // 241
    {"Iceland", "flag_iceland.png", "N"}, // 242
    {"Dem Rep Of Yemen", "", "Y"}, // 243
    {"Southern Sudan", "", "Y"}, // 244
    {"Ireland", "flag_ireland.png", "N"}, // 245
    {"Sov Mil Order of Malta", "flag_sovereign_military_order_of_malta.png", "N"}, // 246
    {"Spratly Islands", "", "N"}, // 247
    {"Italy", "flag_italy.png", "N"}, // 248
    {"St. Kitts & Nevis", "flag_saint_kitts_and_nevis.png", "N"}, // 249
    {"St. Helena", "flag_united_kingdom.png", "N"}, // 250
    {"Liechtenstein", "flag_liechtenstein.png", "N"}, // 251
    {"St. Paul Island", "flag_canada.png", "N"}, // 252
    {"St. Peter & St. Paul", "flag_brazil.png", "N"}, // 253
    {"Luxembourg", "flag_luxembourg.png", "N"}, // 254
    {"Sint Maarten, Saba, St Eustatius", "", "N"}, // 255
    {"Madeira Islands", "flag_portugal.png", "N"}, // 256
    {"Malta", "flag_malta.png", "N"}, // 257
    {"Sumatra", "", "Y"}, // 258
    {"Svalbard", "flag_norway.png", "N"}, // 259
    {"Monaco", "flag_monaco.png", "N"}, // 260
    {"Swan Island", "", "Y"}, // 261
    {"Tajikistan", "flag_tajikistan.png", "N"}, // 262
    {"Netherlands", "flag_netherlands.png", "N"}, // 263
    {"Tangier", "", "N"}, // 264
    {"Northern Ireland", "flag_northern_ireland.png", "N"}, // 265
    {"Norway", "flag_norway.png", "N"}, // 266
    {"Terr New Guinea", "", "Y"}, // 267
    {"Tibet", "", "Y"}, // 268
    {"Poland", "flag_poland.png", "N"}, // 269
    {"Tokelau Islands", "flag_new_zealand.png", "N"}, // 270
    {"Trieste", "", "Y"}, // 271
    {"Portugal", "flag_portugal.png", "N"}, // 272
    {"Trindade & Martim Vaz", "flag_brazil.png", "N"}, // 273
    {"Tristan da Cunha & Gough", "flag_united_kingdom.png", "N"}, // 274
    {"Romania", "flag_romania.png", "N"}, // 275
    {"Tromelin Island", "flag_france.png", "N"}, // 276
    {"St. Pierre & Miquelon", "flag_france.png", "N"}, // 277
    {"San Marino", "flag_san_marino.png", "N"}, // 278
    {"Scotland", "flag_scotland.png", "N"}, // 279
    {"Turkmenistan", "flag_turkmenistan.png", "N"}, // 280
    {"Spain", "flag_spain.png", "N"}, // 281
    {"Tuvalu", "flag_tuvalu.png", "N"}, // 282
    {"UK Base Areas on Cyprus", "flag_united_kingdom.png", "N"}, // 283
    {"Sweden", "flag_sweden.png", "N"}, // 284
    {"US Virgin Islands", "flag_usa.png", "N"}, // 285
    {"Uganda", "flag_uganda.png", "N"}, // 286
    {"Switzerland", "flag_switzerland.png", "N"}, // 287
    {"Ukraine", "flag_ukraine.png", "N"}, // 288
    {"United Nations HQ", "", "N"}, // 289
    {"", "", "Y"}, // 290
    {"United States", "flag_usa.png", "N"}, // 291
    {"Uzbekistan", "flag_uzbekistan.png", "N"}, // 292
    {"Vietnam", "flag_vietnam.png", "N"}, // 293
    {"Wales", "flag_wales.png", "N"}, // 294
    {"Vatican City", "flag_vatican_city.png", "N"}, // 295
    {"Serbia", "flag_serbia.png", "N"}, // 296
    {"Wake Island", "flag_usa.png", "N"}, // 297
    {"Wallis & Futuna Islands", "flag_france.png", "N"}, // 298
    {"West Malaysia", "flag_malaysia.png", "N"}, // 299
    {"", "", "Y"}, // 300
    {"Western Kiribati", "flag_kiribati.png", "N"}, // 301
    {"Western Sahara", "flag_western_sahara.png", "N"}, // 302
    {"Willis Island", "flag_australia.png", "N"}, // 303
    {"Bahrain", "flag_bahrain.png", "N"}, // 304
    {"Bangladesh", "flag_bangladesh.png", "N"}, // 305
    {"Bhutan", "flag_bhutan.png", "N"}, // 306
    {"Zanzibar", "", "Y"}, // 307
    {"Costa Rica", "flag_costa_rica.png", "N"}, // 308
    {"Myanmar", "", "N"}, // 309
    {"", "", "Y"}, // 310
    {"", "", "Y"}, // 311
    {"Cambodia", "flag_cambodia.png", "N"}, // 312
    {"", "", "Y"}, // 313
    {"", "", "Y"}, // 314
    {"Sri Lanka", "flag_sri_lanka.png", "N"}, // 315
    {"", "", "Y"}, // 316
    {"", "", "Y"}, // 317
    {"China", "flag_china.png", "N"}, // 318
    {"", "", "Y"}, // 319
    {"", "", "Y"}, // 320
    {"Hong Kong", "flag_china.png", "N"}, // 321
    {"", "", "Y"}, // 322
    {"", "", "Y"}, // 323
    {"India", "flag_india.png", "N"}, // 324
    {"", "", "Y"}, // 325
    {"", "", "Y"}, // 326
    {"Indonesia", "flag_indonesia.png", "N"}, // 327
    {"", "", "Y"}, // 328
    {"", "", "Y"}, // 329
    {"Iran", "flag_iran.png", "N"}, // 330
    {"", "", "Y"}, // 331
    {"", "", "Y"}, // 332
    {"Iraq", "flag_iraq.png", "N"}, // 333
    {"", "", "Y"}, // 334
    {"", "", "Y"}, // 335
    {"Israel", "flag_israel.png", "N"}, // 336
    {"", "", "Y"}, // 337
    {"", "", "Y"}, // 338
    {"Japan", "flag_japan.png", "N"}, // 339
    {"", "", "Y"}, // 340
    {"", "", "Y"}, // 341
    {"Jordan", "flag_jordan.png", "N"}, // 342
    {"", "", "Y"}, // 343
    {"DPR of Korea", "flag_north_korea.png", "N"}, // 344
    {"Brunei Darussalam", "flag_brunei.png", "N"}, // 345
    {"", "", "Y"}, // 346
    {"", "", "Y"}, // 347
    {"Kuwait", "flag_kuwait.png", "N"}, // 348
    {"", "", "Y"}, // 349
    {"", "", "Y"}, // 350
    {"", "", "Y"}, // 351
    {"", "", "Y"}, // 352
    {"", "", "Y"}, // 353
    {"Lebanon", "flag_lebanon.png", "N"}, // 354
    {"", "", "Y"}, // 355
    {"", "", "Y"}, // 356
    {"", "", "Y"}, // 357
    {"", "", "Y"}, // 358
    {"", "", "Y"}, // 359
    {"", "", "Y"}, // 360
    {"", "", "Y"}, // 361
    {"", "", "Y"}, // 362
    {"Mongolia", "flag_mongolia.png", "N"}, // 363
    {"", "", "Y"}, // 364
    {"", "", "Y"}, // 365
    {"", "", "Y"}, // 366
    {"", "", "Y"}, // 367
    {"", "", "Y"}, // 368
    {"Nepal", "flag_nepal.png", "N"}, // 369
    {"Oman", "flag_oman.png", "N"}, // 370
    {"", "", "Y"}, // 371
    {"Pakistan", "flag_pakistan.png", "N"}, // 372
    {"", "", "Y"}, // 373
    {"", "", "Y"}, // 374
    {"Philippines", "flag_philippines.png", "N"}, // 375
    {"Qatar", "flag_qatar.png", "N"}, // 376
    {"", "", "Y"}, // 377
    {"Saudi Arabia", "flag_saudi_arabia.png", "N"}, // 378
    {"Seychelles", "flag_seychelles.png", "N"}, // 379
    {"", "", "Y"}, // 380
    {"Singapore", "flag_singapore.png", "N"}, // 381
    {"Djibouti", "flag_djibouti.png", "N"}, // 382
    {"", "", "Y"}, // 383
    {"Syria", "flag_syria.png", "N"}, // 384
    {"", "", "Y"}, // 385
    {"Taiwan", "flag_taiwan.png", "N"}, // 386
    {"Thailand", "flag_thailand.png", "N"}, // 387
    {"", "", "Y"}, // 388
    {"", "", "Y"}, // 389
    {"Asiatic Turkey", "flag_turkey.png", "N"}, // 390
    {"United Arab Emirates", "flag_united_arab_emirates.png", "N"}, // 391
    {"", "", "Y"}, // 392
    {"", "", "Y"}, // 393
    {"", "", "Y"}, // 394
    {"", "", "Y"}, // 395
    {"", "", "Y"}, // 396
    {"", "", "Y"}, // 397
    {"", "", "Y"}, // 398
    {"", "", "Y"}, // 399
    {"Algeria", "flag_algeria.png", "N"}, // 400
    {"Angola", "flag_angola.png", "N"}, // 401
    {"Botswana", "flag_botswana.png", "N"}, // 402
    {"", "", "Y"}, // 403
    {"Burundi", "flag_burundi.png", "N"}, // 404
    {"", "", "Y"}, // 405
    {"Cameroon", "flag_cameroon.png", "N"}, // 406
    {"", "", "Y"}, // 407
    {"Central African Republic", "flag_central_african_republic.png", "N"}, // 408
    {"Cape Verde", "flag_cape_verde.png", "N"}, // 409
    {"Chad", "flag_chad.png", "N"}, // 410
    {"Comoros", "flag_comoros.png", "N"}, // 411
    {"Republic of the Congo", "flag_congo.png", "N"}, // 412
    {"", "", "Y"}, // 413
    {"Dem. Rep. of the Congo", "flag_dr_congo.png", "N"}, // 414
    {"", "", "Y"}, // 415
    {"Benin", "flag_benin.png", "N"}, // 416
    {"", "", "Y"}, // 417
    {"", "", "Y"}, // 418
    {"", "", "Y"}, // 419
    {"Gabon", "flag_gabon.png", "N"}, // 420
    {"", "", "Y"}, // 421
    {"The Gambia", "flag_gambia.png", "N"}, // 422
    {"", "", "Y"}, // 423
    {"Ghana", "flag_ghana.png", "N"}, // 424
    {"", "", "Y"}, // 425
    {"", "", "Y"}, // 426
    {"", "", "Y"}, // 427
    {"Cote d'Ivoire", "flag_ivory_coast.png", "N"}, // 428
    {"", "", "Y"}, // 429
    {"Kenya", "flag_kenya.png", "N"}, // 430
    {"", "", "Y"}, // 431
    {"Lesotho", "flag_lesotho.png", "N"}, // 432
    {"", "", "Y"}, // 433
    {"Liberia", "flag_liberia.png", "N"}, // 434
    {"", "", "Y"}, // 435
    {"Libya", "flag_libya.png", "N"}, // 436
    {"", "", "Y"}, // 437
    {"Madagascar", "flag_madagascar.png", "N"}, // 438
    {"", "", "Y"}, // 439
    {"Malawi", "flag_malawi.png", "N"}, // 440
    {"", "", "Y"}, // 441
    {"Mali", "flag_mali.png", "N"}, // 442
    {"", "", "Y"}, // 443
    {"Mauritania", "flag_mauritania.png", "N"}, // 444
    {"", "", "Y"}, // 445
    {"Morocco", "flag_morocco.png", "N"}, // 446
    {"", "", "Y"}, // 447
    {"", "", "Y"}, // 448
    {"", "", "Y"}, // 449
    {"Nigeria", "flag_nigeria.png", "N"}, // 450
    {"", "", "Y"}, // 451
    {"Zimbabwe", "flag_zimbabwe.png", "N"}, // 452
    {"Reunion Island", "flag_france.png", "N"}, // 453
    {"Rwanda", "flag_rwanda.png", "N"}, // 454
    {"", "", "Y"}, // 455
    {"Senegal", "flag_senegal.png", "N"}, // 456
    {"", "", "Y"}, // 457
    {"Sierra Leone", "flag_sierra_leone.png", "N"}, // 458
    {"", "", "Y"}, // 459
    {"Rotuma Island", "flag_fiji.png", "N"}, // 460
    {"", "", "Y"}, // 461
    {"South Africa", "flag_south_africa.png", "N"}, // 462
    {"", "", "Y"}, // 463
    {"Namibia", "flag_namibia.png", "N"}, // 464
    {"", "", "Y"}, // 465
    {"Sudan", "flag_sudan.png", "N"}, // 466
    {"", "", "Y"}, // 467
    {"Swaziland", "flag_swaziland.png", "N"}, // 468
    {"", "", "Y"}, // 469
    {"Tanzania", "flag_tanzania.png", "N"}, // 470
    {"", "", "Y"}, // 471
    {"", "", "Y"}, // 472
    {"", "", "Y"}, // 473
    {"Tunisia", "flag_tunisia.png", "N"}, // 474
    {"", "", "Y"}, // 475
    {"", "", "Y"}, // 476
    {"", "", "Y"}, // 477
    {"Egypt", "flag_egypt.png", "N"}, // 478
    {"", "", "Y"}, // 479
    {"Burkina Faso", "flag_burkina_faso.png", "N"}, // 480
    {"", "", "Y"}, // 481
    {"Zambia", "flag_zambia.png", "N"}, // 482
    {"Togo", "flag_togo.png", "N"}, // 483
    {"", "", "Y"}, // 484
    {"", "", "Y"}, // 485
    {"", "", "Y"}, // 486
    {"", "", "Y"}, // 487
    {"Walvis Bay", "", "Y"}, // 488
    {"Conway Reef", "flag_fiji.png", "N"}, // 489
    {"Banaba Island", "flag_kiribati.png", "N"}, // 490
    {"", "", "Y"}, // 491
    {"Yemen", "flag_yemen.png", "N"}, // 492
    {"Penguin Islands", "", "Y"}, // 493
    {"", "", "Y"}, // 494
    {"", "", "Y"}, // 495
    {"", "", "Y"}, // 496
    {"Croatia", "flag_croatia.png", "N"}, // 497
    {"", "", "Y"}, // 498
    {"Slovenia", "flag_slovenia.png", "N"}, // 499
    {"", "", "Y"}, // 500
    {"Bosnia-Herzegovina", "flag_bosnia_and_herzegovina.png", "N"}, // 501
    {"North Macedonia", "flag_north_macedonia.png", "N"}, // 502
    {"Czech Republic", "flag_czech_republic.png", "N"}, // 503
    {"Slovak Republic", "flag_slovakia.png", "N"}, // 504
    {"Pratas Island", "flag_taiwan.png", "N"}, // 505
    {"Scarborough Reef", "flag_china.png", "N"}, // 506
    {"Temotu Province", "flag_solomon_islands.png", "N"}, // 507
    {"Austral Islands", "flag_france.png", "N"}, // 508
    {"Marquesas Islands", "flag_france.png", "N"}, // 509
    {"Palestine", "", "N"}, // 510
    {"Timor - Leste", "flag_east_timor.png", "N"}, // 511
    {"Chesterfield Islands", "flag_france.png", "N"}, // 512
    {"Ducie Island", "flag_united_kingdom.png", "N"}, // 513
    {"Montenegro", "flag_montenegro.png", "N"}, // 514
    {"Swains Island", "flag_usa.png", "N"}, // 515
    {"St. Barthelemy", "flag_france.png", "N"}, // 516
    {"Curacao", "flag_curacao.png", "N"}, // 517
    {"Sint Maarten", "flag_sint_maarten.png", "N"}, // 518
    {"Saba & St. Eustatius", "flag_netherlands.png", "N"}, // 519
    {"Bonaire", "flag_netherlands.png", "N"}, // 520
    {"Republic of South Sudan", "flag_south_sudan.png", "N"}, // 521
    {"Republic of Kosovo", "flag_kosovo.png", "N"}, // 522
};

// Stands in for a code outside the table. Its members point to empty strings and are not null, so
// callers can convert them without a test. The deleted mark is empty too, which sets it apart from
// a nameless row inside the table such as 73, whose mark is "Y".
const DxccCodeRow kEmptyRow = {"", "", ""};

// Country-file spellings of entities whose table name differs.
struct CountryFileAlias
{
    // Compared with the looked-up name exactly, including case and spaces, so it has to be spelled
    // as the country file spells it.
    const char *pFileName;
    // The row whose flag and deleted mark the spelling shares: 291 is "United States" with
    // flag_usa.png, 468 is "Swaziland" with flag_swaziland.png. It has to be a code of 1 or more,
    // since 0 means "not found" to the callers of the look-up.
    qint32 iCode;
};
// An alias works in one direction only. "Kingdom of Eswatini" leads to 468, but dxccCodeName(468)
// still answers "Swaziland", so a name that goes through its code and back may come out in the
// table's spelling. The table's own names stay valid beside the aliases.
const CountryFileAlias kCountryFileAliases[] = {
    {"United States of America", 291},
    {"Kingdom of Eswatini", 468},
};

// Name -> lowest code >= 1 that carries it ("Comoros" and "Palestine" occur
// twice). Built once, on first use; the static initialisation is thread-safe.
const QHash<QString, qint32> &nameIndex()
{
    // The lambda runs once, when the first name is looked up; later calls return the same hash. It
    // stays constant for the rest of the run, so the returned reference remains valid and several
    // threads may read it together.
    static const QHash<QString, qint32> index = [] {
        QHash<QString, qint32> h;
        // Runs downwards because insert() replaces an existing value, so the last write, the
        // lowest code, wins. "Comoros" is stored as 411 and then overwritten with 39; "Palestine"
        // goes from 510 to 196. Counting upwards would turn both results round. The loop stops at
        // 1 because 0 is the "not found" answer, so the long text of row 0 is not a name that can
        // be looked up. It also visits every row up to kDxccCodeCount, so that count has to match
        // the table: rows 0 to 522 make 523, and a larger count would add rows with null pointers,
        // which the next test would read through.
        for (int i = kDxccCodeCount - 1; i >= 1; --i) {
            // Rows without a name are left out. Otherwise they would all share the key "", and an
            // empty country name would resolve to 73, the lowest code without a name, instead of
            // 0.
            if (*kDxccCodes[i].pName)
                h.insert(QString::fromLatin1(kDxccCodes[i].pName), i);
        }
        // The country file names two entities differently from the table;
        // without these, every US and Eswatini call would have no code and
        // no flag.
        for (const auto &alias : kCountryFileAliases)
            h.insert(QString::fromLatin1(alias.pFileName), alias.iCode);
        // The aliases went in after the table's names, so an alias spelled like a table name would
        // replace that name's code. Keep such spellings out of the alias list unless that is
        // wanted.
        return h;
    }();
    return index;
}

} // namespace

// The common way into the table for the three text getters below, so the range check lives in one
// place. The result refers to static data: it is valid for the whole run, and the caller neither
// owns nor frees it.
const DxccCodeRow &dxccCodeRow(int iCode)
{
    // Both ends are checked because codes come from outside: a Cty2DxccEntry starts with country
    // code -1, which would otherwise read in front of the table. 522 is the last row, so 523
    // already gives the empty row.
    if (iCode < 0 || iCode >= kDxccCodeCount)
        return kEmptyRow;
    // The position in the table is the code itself, with no search and no offset. A row therefore
    // must not be removed or inserted in the middle, as every later code would shift to the wrong
    // country; a code without an entity keeps a row with an empty name.
    return kDxccCodes[iCode];
}

// Gives the table's spelling. The text is empty for a code outside the table and for a nameless
// row such as 73, but code 0 returns its long "None (...)" text, so an empty result is no test for
// code 0. Names are not unique either: 411 gives "Comoros", while looking that name up gives 39.
// Keep the code when the entity matters, not the name.
QString dxccCodeName(int iCode)
{
    // An empty table text becomes an empty string that is not null, so test the result with
    // isEmpty() and not with isNull(). The same goes for the two getters below.
    return QString::fromLatin1(dxccCodeRow(iCode).pName);
}
// Returns the bare file name; dxccFlagFolder() has to be put in front to open the picture. Codes
// may share a file: Alaska (6), Hawaii (110) and the United States (291) all give flag_usa.png, so
// a flag does not identify an entity. An empty result does not mean that the entity is deleted:
// Antarctica (13) has no flag and is marked "N".
QString dxccCodeFlagFile(int iCode)
{
    return QString::fromLatin1(dxccCodeRow(iCode).pFlagFile);
}
// There are three possible answers: "Y", "N" and an empty text. The empty one comes from code 0
// and from codes outside the table, so "not Y" is not the same as "N"; compare with the letter
// that is meant. A nameless row inside the table, such as 73, answers "Y".
QString dxccCodeDeleted(int iCode)
{
    return QString::fromLatin1(dxccCodeRow(iCode).pDeleted);
}

// The one place that names the flag folder, a path into the program's Qt resources.
QString dxccFlagFolder()
{
    // The closing slash is part of the result, because flagPathOfName appends the file name
    // directly. Without it the path would end in "24x24flag_canada.png".
    return QStringLiteral(":/res/flags/24x24/");
}

// The match is exact: case counts and nothing is trimmed, so "Canada" gives 1 while "canada" gives
// 0. Table names and country-file spellings are both accepted: "United States" and "United States
// of America" each give 291. For a name that two rows carry, the answer is the lower code. 0 means
// that the name is unknown, and so does the answer for an empty name.
qint32 dxccCodeOfName(const QString &stName)
{
    // value() with a default leaves the hash as it is when the name is missing, which keeps the
    // shared index constant.
    return nameIndex().value(stName, 0);
}

// Joins the two directions of the table. "Canada" gives code 1, code 1 gives flag_canada.png, and
// the result is ":/res/flags/24x24/flag_canada.png". Country-file spellings work as well, because
// the code look-up knows them: "Kingdom of Eswatini" gives 468 and ends in flag_swaziland.png. The
// path is only put together; whether the resource exists is not checked.
QString flagPathOfName(const QString &stName)
{
    const qint32 iCode = dxccCodeOfName(stName);
    // Unknown names have to stop here. Row 0 is a real row with an empty flag file, so going on
    // with code 0 would return the folder path alone, which is not empty and would look like a
    // result to the caller.
    if (iCode == 0)
        return QString();
    return dxccFlagFolder() + dxccCodeFlagFile(iCode);
}
