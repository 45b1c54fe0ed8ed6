#pragma once
#include <QString>

namespace tdb {

// What a search compares when it ignores case and accents: every letter of
// the table below becomes its plain capital ("São" and "sao" both give
// "SAO"); anything else stays as it is. The server side is the function
// talvo.chave_pesquisa, a translate() over the very same two strings, so
// both backends find the same rows; keep them equal.
inline const QString kSearchKeyFrom = QStringLiteral("abcdefghijklmnopqrstuvwxyzÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖØÙÚÛÜÝàáâãäåçèéêëìíîïñòóôõöøùúûüýÿĀāĂăĄąĆćĈĉĊċČčĎďĐđĒēĔĕĖėĘęĚěĜĝĞğĠġĢģĤĥĦħĨĩĪīĬĭĮįİıĴĵĶķĹĺĻļĽľĿŀŁłŃńŅņŇňŌōŎŏŐőŔŕŖŗŘřŚśŜŝŞşŠšŢţŤťŨũŪūŬŭŮůŰűŲųŴŵŶŷŸŹźŻżŽž");
inline const QString kSearchKeyTo = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZAAAAAACEEEEIIIINOOOOOOUUUUYAAAAAACEEEEIIIINOOOOOOUUUUYYAAAAAACCCCCCCCDDDDEEEEEEEEEEGGGGGGGGHHHHIIIIIIIIIIJJKKLLLLLLLLLLNNNNNNOOOOOORRRRRRSSSSSSSSTTTTUUUUUUUUUUUUWWYYYZZZZZZ");

QString searchKey(const QString& text);

} // namespace tdb
