-- How the modules search and sort names.
--
-- chave_pesquisa: the text a search compares when case and accents do not
-- count; every letter of the table becomes its plain capital ("São" and "sao"
-- both give "SAO"). The embedded databases register a function of the same
-- name over the very same two strings (platform/db/SearchKey.h): keep them
-- equal, or the two backends find different rows. IMMUTABLE, so an index on
-- chave_pesquisa(column) can serve a search.
CREATE FUNCTION talvo.chave_pesquisa(p_texto text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT translate(p_texto,
                     'abcdefghijklmnopqrstuvwxyzÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖØÙÚÛÜÝàáâãäåçèéêëìíîïñòóôõöøùúûüýÿĀāĂăĄąĆćĈĉĊċČčĎďĐđĒēĔĕĖėĘęĚěĜĝĞğĠġĢģĤĥĦħĨĩĪīĬĭĮįİıĴĵĶķĹĺĻļĽľĿŀŁłŃńŅņŇňŌōŎŏŐőŔŕŖŗŘřŚśŜŝŞşŠšŢţŤťŨũŪūŬŭŮůŰűŲųŴŵŶŷŸŹźŻżŽž',
                     'ABCDEFGHIJKLMNOPQRSTUVWXYZAAAAAACEEEEIIIINOOOOOOUUUUYAAAAAACEEEEIIIINOOOOOOUUUUYYAAAAAACCCCCCCCDDDDEEEEEEEEEEGGGGGGGGHHHHIIIIIIIIIIJJKKLLLLLLLLLLNNNNNNOOOOOORRRRRRSSSSSSSSTTTTUUUUUUUUUUUUWWYYYZZZZZZ')
$$;

GRANT EXECUTE ON FUNCTION talvo.chave_pesquisa(text) TO talvo_user;

-- Brazilian Portuguese order for names (CÁCERES before CUIABÁ), whatever the
-- database's own locale; the embedded databases register a collation of the
-- same name from the same ICU rules.
CREATE COLLATION talvo.pt_br (provider = icu, locale = 'pt-BR');
