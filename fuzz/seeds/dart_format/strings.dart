final x = 'a${b['k']}c' + r'\$' /* c /* nested */ */ + 0xFF; // end
x = '''one
'two'
three''' + 2.5e-3;
final y = "say \"${name.toUpperCase()}\" ${1 + 2}";
