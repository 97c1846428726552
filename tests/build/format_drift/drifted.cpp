// A file that drifts from the house style: the format check must name it.
int drifted(int a,int b){ if(a>b) return a; return b;}
